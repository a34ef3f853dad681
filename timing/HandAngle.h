// The dial hand's angle: where the hand points for an elapsed time, and angles reduced into one
// turn. Plain arithmetic; it neither reads the clock nor turns a picture.
#pragma once

// The hand's angle in degrees for an elapsed time in days: 6 degrees a second, 0.006 a
// millisecond, for the seconds within the current minute; single precision, 0 to 359.994.
float HandAngle(double ElapsedDays);

// X degrees reduced into [0, 360). The reduction runs at x87 extended precision and rounds to
// double at the end; NaN and infinities give NaN.
double NormalizeAngle(double X);
