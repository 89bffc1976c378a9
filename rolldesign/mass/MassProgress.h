// The progress commands of the mass derivations. Every command goes to the
// global progress reporter; a test may also have them listed.
#pragma once

#include "platform/Types.h"

#include <utility>
#include <vector>

// Sends the command to g_Progress (and lists it while a list is set);
// answers the reporter's answer.
int MassProgress(int code, INT_PTR value = 0);
// Commands sent from now on are appended to list (null: no more listing).
// Text commands are listed with the value 0.
void SetMassProgressList(std::vector<std::pair<int, INT_PTR>>* list);
