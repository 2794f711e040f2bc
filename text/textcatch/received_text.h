// The text that textcatch receives and shows.
#pragma once

#include <cstddef>

// The received text and its terminator: a datagram of at most 99 bytes.
inline constexpr std::size_t MESSAGE_BUFFER_SIZE = 100;
extern char messageBuffer[MESSAGE_BUFFER_SIZE];

// Ends the text that a receive of length bytes has put at the start of
// messageBuffer with a zero byte; length is at most 99.
void EndText(int length);

// "Message received:   ", the text up to its first zero byte, a line break.
void ShowText();
