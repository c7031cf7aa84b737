/*
 * Goes through the system's interface list and stops at the first running, non-loopback interface
 * with an IPv4 or IPv6 address. A failed listing counts as offline.
 */
#include "platform/net/Reachability.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

namespace platform {

NetworkState DesktopReachability::State() const {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) {
        return NetworkState::Offline;
    }
    bool online = false;
    for (ifaddrs* it = list; it && !online; it = it->ifa_next) {
        // An entry may carry no address, so the pointer is tested before its family is read.
        if (!it->ifa_addr || (it->ifa_flags & IFF_LOOPBACK) || !(it->ifa_flags & IFF_UP) ||
            !(it->ifa_flags & IFF_RUNNING)) {
            continue;
        }
        online = it->ifa_addr->sa_family == AF_INET || it->ifa_addr->sa_family == AF_INET6;
    }
    freeifaddrs(list);
    return online ? NetworkState::Online : NetworkState::Offline;
}

} // namespace platform
