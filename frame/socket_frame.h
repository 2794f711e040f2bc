// The socket frame: what all four programs share. The constants of the
// exchange, the process-wide socket, address and input line, the steps that
// start the sockets library and open the socket, the console texts common to
// the programs, and the closing routine through which every run ends.
//
// Every step runs at most once per process, in the order of the programs'
// main flows. A failing step writes its own line and returns false; the
// reason line follows and the program closes. Nothing is retried.
#pragma once

#include <cstddef>
#include <string>

#include "sockets_interface.h"

// The UDP port of every exchange.
inline constexpr u_short MESSAGE_PORT = 8007;

// The reason line a sender writes when its send step fails.
inline constexpr const char* REASON_NOT_SENT = "Exiting the program because the message could not be sent";

// The process-wide state. activeSocket is 0 until CreateSocket stores what
// socket() returned, INVALID_SOCKET included.
extern SOCKET activeSocket;
extern sockaddr_in portAddress;
extern std::string inputLine;

// Which side of the exchange a program is on; only CreateSocket's failure
// text depends on it.
enum ProgramSide { SENDER_SIDE, RECEIVER_SIDE };

// The first four lines of each side's banner.
void PrintSenderBanner();
void PrintReceiverBanner();

// The receivers' "Waiting for message ...   ", with no line break, flushed so
// that it shows for the whole wait on the network.
void PrintWaitingLine();

// Reads one line of standard input into inputLine, as std::getline does,
// except that a carriage return directly before the line feed is dropped.
// The end of input is not reported: inputLine then holds whatever was read,
// or its previous text when standard input had already ended.
void ReadLine();

// Writes the text that a field of bytes holds: its bytes up to the first
// zero byte, and never past its width. Nothing is converted or escaped.
void PrintText(const char* bytes, std::size_t width);

// Starts the sockets library at version 2.2.
bool StartSockets(WSADATA& startupRecord);

// Creates the IPv4 datagram socket into activeSocket.
bool CreateSocket(ProgramSide side);

// Aims portAddress at the message port of this computer (senders).
void SetDestination();

// Binds activeSocket to the message port of this computer (receivers).
bool BindMessagePort();

// A sender's steps before its send: StartSockets, CreateSocket and
// SetDestination. When a step fails, writes its reason line and closes.
void OpenSenderSocket(WSADATA& startupRecord);

// A receiver's steps before its receive: StartSockets, CreateSocket and
// BindMessagePort. When a step fails, writes its reason line and closes.
void OpenReceiverSocket(WSADATA& startupRecord);

// Sends length bytes as one datagram to portAddress; on failure writes
// "sendto() Failed!" and returns false.
bool SendDatagram(const char* data, std::size_t length);

// Waits for one datagram of at most length bytes and returns its length. On
// failure, a longer datagram included, writes "Receive failed" and closes.
int ReceiveDatagram(char* buffer, int length);

// Writes the reason line and closes with exit status 1.
[[noreturn]] void ExitBecause(const char* reason);

// Closes the socket, releases the sockets library, writes the closing lines,
// waits for a key and ends the process with exitStatus.
[[noreturn]] void CloseSocketAndExit(int exitStatus);
