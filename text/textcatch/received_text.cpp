/*
 * Keeps the received text in one shared buffer, which EndText must terminate before ShowText
 * prints it.
 */
#include "received_text.h"

#include "socket_frame.h"

char messageBuffer[MESSAGE_BUFFER_SIZE];

void EndText(int length)
{
    messageBuffer[length] = '\0';
}

void ShowText()
{
    Print("Message received:   ");
    PrintText(messageBuffer, sizeof messageBuffer);
    PrintLine();
}
