# The inlet cell is held at 1 g/m3.
BEGIN OPTIONS
  SAVE_FLOWS
END OPTIONS

BEGIN DIMENSIONS
  MAXBOUND  1
END DIMENSIONS

BEGIN PERIOD 1
# layer row col  concentration
  1  1  1  1.0
END PERIOD
