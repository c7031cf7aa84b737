#pragma once

namespace platform {

// The value 0-15 of one hexadecimal digit (either case); -1 when the character is no digit.
int HexDigitValue(char c);

// The value 0-255 of two hexadecimal digits, high first; -1 when either is no digit.
int HexByteValue(char high, char low);

} // namespace platform
