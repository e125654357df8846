// replaced by the virtual programmer
