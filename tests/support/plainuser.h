// Runs part of a test as a user that is not root, where permissions must
// count: root may write any file.
#ifndef GAMESIFTER_TEST_PLAINUSER_H
#define GAMESIFTER_TEST_PLAINUSER_H

#include <functional>
#include <string>

// Runs `body` in a child process as "nobody" (65534) and returns "" when
// every check in it held, else what went wrong. The card folder is opened
// to that user first; what is inside keeps its modes. PlainUserSkipReason
// is empty where the switch is possible.
std::string RunAsPlainUser(const std::function<void()>& body);
std::string PlainUserSkipReason();

#endif
