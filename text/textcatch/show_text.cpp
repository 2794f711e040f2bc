/*
 * Prints the label and the text; sizeof on the array reference gives PrintText all 100 bytes as
 * its limit.
 */
#include "show_text.h"

#include "console.h"

void ShowText(const char (&text)[MESSAGE_BUFFER_SIZE])
{
    Print("Message received:   ");
    PrintText(text, sizeof text);
    PrintLine();
}
