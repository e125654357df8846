# Tests of the virtual programmer.
