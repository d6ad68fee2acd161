#pragma once

// The two Internet addresses the device methods use. Each can be replaced
// for a run through an environment variable, read when a method runs;
// tests point both at the loopback interface.

#include <string>

namespace device {

// IPv4 address a UDP socket is connected to so that the system picks the
// route to the Internet and the local address on it (nothing is sent).
constexpr char kRouteProbeAddressVariable[] = "PELLUCORE_ROUTE_PROBE_ADDRESS";
constexpr char kDefaultRouteProbeAddress[] = "8.8.8.8";

// URL whose server the device print tries to reach.
constexpr char kReachabilityUrlVariable[] = "PELLUCORE_REACHABILITY_URL";
constexpr char kDefaultReachabilityUrl[] = "http://www.google.com/";

std::string RouteProbeAddress();
std::string ReachabilityUrl();

}  // namespace device
