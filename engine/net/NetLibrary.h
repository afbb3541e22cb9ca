#pragma once
// Start-up of the network library with the product id. Always succeeds: the
// transport is chosen per session (CNetLayer::SetTransport).
namespace Qorv {

bool lib_net_init(const char* productId);
bool lib_net_platform_init();

} // namespace Qorv
