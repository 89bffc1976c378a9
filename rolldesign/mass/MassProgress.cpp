/*
 * Each command is recorded in the list, if one is set, before the reporter gets it.
 */
#include "rolldesign/mass/MassProgress.h"

#include "geometry/core/CProgressReporter.h"

namespace {

// Not owned: the caller's vector must stay alive until another list or null is set.
std::vector<std::pair<int, INT_PTR>>* g_list = nullptr;

} // namespace

int MassProgress(int code, INT_PTR value)
{
    if (g_list) {
        const bool text = code == PROGRESS_SET_STATUS_TEXT || code == PROGRESS_SET_CANCEL_TEXT;
        g_list->emplace_back(code, text ? 0 : value);
    }
    return g_Progress.Command(code, value);
}

void SetMassProgressList(std::vector<std::pair<int, INT_PTR>>* list) { g_list = list; }
