/*
 * Keeps two plain function pointers in file-wide state. The setter replaces both at once, and a
 * request tests its own pointer for null before the call, so either may be left unset.
 */
#include "morvetin/link/online_requests.h"

namespace online {
namespace {

GoOnline goOnlineRequest = nullptr;
GoOffline goOfflineRequest = nullptr;

}  // namespace

void setRequests(GoOnline goOnline, GoOffline goOffline)
{
    goOnlineRequest = goOnline;
    goOfflineRequest = goOffline;
}

void resetRequests()
{
    goOnlineRequest = nullptr;
    goOfflineRequest = nullptr;
}

void checkUnitState(int modemStart)
{
    if (goOnlineRequest != nullptr) {
        goOnlineRequest(modemStart);
    }
}

void goOffline()
{
    if (goOfflineRequest != nullptr) {
        goOfflineRequest();
    }
}

}  // namespace online
