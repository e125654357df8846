# Fault and bad-file matrices.
