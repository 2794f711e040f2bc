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
#include <string_view>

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

// The largest payload one IPv4 UDP datagram can carry.
inline constexpr std::size_t LARGEST_DATAGRAM = 65507;

// The console. All of the programs' own text goes to standard output
// through these steps, which note the first write that fails: the run then
// still goes on to its end, and CloseSocketAndExit reports the failure on
// standard error and ends with status 1.

// The first step of every program: names it for its error lines and notes
// whether standard output is a terminal (see PrintText).
void StartConsole(const char* name);

// Write text. Print leaves it for more text of the same line; PrintLine
// ends it with a line break; PrintPrompt leaves the line open for the
// user's entry or the next text. PrintLine and PrintPrompt flush, so the
// text shows before any wait.
void Print(std::string_view text);
void PrintLine(std::string_view text = "");
void PrintPrompt(std::string_view text);

// The first four lines of each side's banner.
void PrintSenderBanner();
void PrintReceiverBanner();

// The receivers' "Waiting for message ...   ", with no line break, flushed so
// that it shows for the whole wait on the network.
void PrintWaitingLine();

// Reads one line of standard input into inputLine, as std::getline does,
// except that a carriage return directly before the line feed is dropped
// and that at most limit bytes are taken. Returns false when limit bytes
// were taken before the line's end was seen: the rest of the line, if any,
// is still unread. At the end of input inputLine holds what was read before
// it, nothing when standard input had already ended. A read error ends the
// run: its line on standard error, then CloseSocketAndExit with status 1.
bool ReadLine(std::size_t limit);

// Reads and drops what ReadLine left unread of a line, up to its line feed.
void SkipRestOfLine();

// Writes the text that a field of received bytes holds: its bytes up to the
// first zero byte, and never past its width. Through a pipe or into a file
// every byte passes unchanged; on a terminal, control bytes other than line
// feed and tab show as ^X (DEL as ^?, the C1 controls as M-^X), so that no
// sender can move the cursor, retitle or clear the terminal.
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
