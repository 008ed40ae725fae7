/*
 * Carries one match session over the client that the network service held at construction.
 * Sending, receiving and joining first go through LinkedClient, which turns them into no-ops once
 * that client is gone. The callbacks record either a slot with its configuration or a refusal.
 */
#include "client/session/NetworkSessionChannel.h"

#include "client/session/Network.h"

namespace Services {

NetworkSessionChannel::NetworkSessionChannel(Network& network)
    : network_(&network), client_(network.Client()), generation_(network.ClientGeneration()), userId_(network.UserID()) {
  if (client_ == nullptr) return;
  transport_.emplace(*client_);
  client_->AddCallbackTarget(this);
}

NetworkSessionChannel::~NetworkSessionChannel() {
  // A client already replaced may have been freed, so it is not touched.
  if (realtime::Client* client = LinkedClient()) client->RemoveCallbackTarget(this);
}

realtime::Client* NetworkSessionChannel::LinkedClient() const {
  const Network* network = network_.Get();
  // The generation decides, since a new client could sit at the old address.
  if (client_ == nullptr || network == nullptr || network->ClientGeneration() != generation_) return nullptr;
  return client_;
}

bool NetworkSessionChannel::JoinSession() {
  // Clears the earlier outcome, which would otherwise make the callbacks ignore the new answer.
  slot_.reset();
  started_ = false;
  config_.clear();
  refusal_.clear();
  realtime::Client* client = LinkedClient();
  asked_ = client != nullptr && client->JoinSession();
  return asked_;
}

void NetworkSessionChannel::Send(const lockstep::SessionMessage& message) {
  if (LinkedClient() != nullptr) transport_->Send(message);
}

std::size_t NetworkSessionChannel::Receive(std::vector<lockstep::SessionMessage>& arrived) {
  return LinkedClient() != nullptr ? transport_->Receive(arrived) : 0;
}

void NetworkSessionChannel::OnSessionJoined(std::int32_t slot, const realtime::Bytes& matchConfig) {
  // Only the first answer to this side's own request counts.
  if (!asked_ || slot_ || !refusal_.empty()) return;
  slot_ = slot;
  config_ = matchConfig;
}

void NetworkSessionChannel::OnSessionStarted(std::int32_t) {
  // A start counts only after a slot was given.
  if (slot_) started_ = true;
}

void NetworkSessionChannel::OnSessionRefused(realtime::ErrorCode code, const std::string& reason) {
  if (!asked_ || slot_ || !refusal_.empty()) return;
  // A non-empty text marks the refusal, so an empty reason becomes, for code 7, "refused (code
  // 7)".
  refusal_ = reason.empty() ? "refused (code " + std::to_string(static_cast<std::int32_t>(code)) + ")" : reason;
}

}  // namespace Services
