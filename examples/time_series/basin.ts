# The supply well pumps 800 m3/d, 1500 m3/d in the dry months (days 60 to 90), then 800 again:
# STEPWISE holds each value until the next record's time. The irrigation draw grows linearly
# from 0 to 600 m3/d at day 60 and falls back to 0 at day 120: LINEAR, so each time step gets
# the average of the line over the step (its value at the middle of the step).
BEGIN ATTRIBUTES
  NAMES    supply  irrigation
  METHODS  STEPWISE  LINEAR
END ATTRIBUTES

BEGIN TIMESERIES
# time   supply   irrigation
  0.0     -800.0     0.0
  60.0   -1500.0  -600.0
  90.0    -800.0  -300.0
  120.0   -800.0     0.0
END TIMESERIES
