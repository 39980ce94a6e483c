#pragma once
// Math values on the core's bit streams: n = 4, 6, 12 or 16 floats (a vector or quaternion,
// a six-float value, three matrix rows, four matrix rows), each in the short form that spends
// two bits on 0.0 and 1.0.

class cBitStreamWriter;
class cBitStreamReader;

// Writes n floats; false when the stream overflowed. Other counts assert and write nothing.
bool TransferFloats(cBitStreamWriter& stream, const float* values, int n);
// Reads n floats; past the stream's end they read as 0. Other counts assert and read nothing.
void ReadFloats(cBitStreamReader& stream, float* values, int n);
