// How textcatch shows a received text on the console.
#pragma once

#include <cstddef>

// textcatch's buffer: room for a datagram one byte shorter than the buffer
// and the zero byte that ends it.
inline constexpr std::size_t MESSAGE_BUFFER_SIZE = 100;

// "Message received:   ", the text up to its first zero byte and never past
// the buffer, then a line break.
void ShowText(const char (&text)[MESSAGE_BUFFER_SIZE]);
