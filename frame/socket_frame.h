// The socket frame: what all four programs share. The constants of the
// exchange, the process-wide socket and address, the answers to --help and
// --version, the steps that start the sockets library, open the socket,
// send or receive the one datagram, and the closing routine through which
// every other run ends. The console that the programs write through
// (console.h) and the senders' line input (line_input.h) come with this
// header.
//
// How a step fails. Every step that a program's main calls either does its
// work or ends the run: it writes what failed, then the reason line that
// begins "Exiting the program because" where the failure has one, and
// closes through CloseSocketAndExit with status 1. So a main is one
// straight sequence with no error handling of its own. Every run but an
// option's answer ends through CloseConsoleAndExit, with its closing lines
// and pause, most through CloseSocketAndExit; a read error of the line
// input, which makes no sockets call, calls it directly. A run that answers
// --help or --version (AnswerOption) only writes the answer and ends
// through EndAnswerAndExit, as console tools do, with no closing lines.
// Inside the two openers, the start-up steps (StartSockets, CreateSocket,
// BindMessagePort) write their own line and return false, and the opener
// writes the reason line. Every step runs at most once per process; nothing
// is retried.
#pragma once

#include <cstddef>
#include <string>

#include "console.h"
#include "exchange_constants.h"
#include "line_input.h"
#include "sockets_interface.h"

// The process-wide socket and its address. activeSocket is 0, no socket,
// until CreateSocket stores what socket() returned: INVALID_SOCKET when
// that failed. CloseSocketAndExit closes it unless it is 0, and a close of
// INVALID_SOCKET fails without effect.
extern SOCKET activeSocket;
extern sockaddr_in portAddress;

// The first step after StartConsole. When the first argument is --help,
// writes the program's usage: its name, summary, the port and address it
// uses, then details; when it is --version, the program's name and release
// and its licence. Then ends the run with status 0 (1 when the answer could
// not be written), before any banner, socket or read of standard input.
// Returns for any other arguments, which are ignored.
void AnswerOption(int argc, char* argv[], const char* summary, const std::string& details);

// Which side of the exchange a program is on; only CreateSocket's failure
// text depends on it.
enum ProgramSide { SENDER_SIDE, RECEIVER_SIDE };

// A sender's steps before its send: StartSockets, CreateSocket and
// SetDestination. Ends the run when one fails.
void OpenSenderSocket(WSADATA& startupRecord);

// A receiver's steps before its receive: StartSockets, CreateSocket and
// BindMessagePort. Ends the run when one fails.
void OpenReceiverSocket(WSADATA& startupRecord);

// Starts the sockets library at version 2.2; on failure writes "Error at
// WSAStartup()" and returns false.
bool StartSockets(WSADATA& startupRecord);

// Creates the IPv4 datagram socket into activeSocket; on failure writes
// "socket() failed" (senders) or "CreateSocket() failed" (receivers) and
// returns false.
bool CreateSocket(ProgramSide side);

// Aims portAddress at the message port of this computer (senders).
void SetDestination();

// Binds activeSocket to the message port of this computer (receivers); on
// failure writes "bind() Failed!" and returns false.
bool BindMessagePort();

// Sends length bytes as one datagram to portAddress, all of them or none.
// Returns only when it went out; otherwise writes "sendto() Failed!" and
// the reason line, and ends the run.
void SendDatagram(const char* data, std::size_t length);

// Waits for one datagram of at most length bytes and returns its length.
// Returns only when such a datagram arrived; on any failure, a longer
// datagram included, writes "Receive failed" and ends the run, with no
// reason line.
int ReceiveDatagram(char* buffer, int length);

// Closes the socket unless none was ever stored, releases the sockets
// library, then ends the run through the console's closing lines and pause
// with exitStatus.
[[noreturn]] void CloseSocketAndExit(int exitStatus);
