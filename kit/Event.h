#pragma once
// Event: a list of callbacks that can be attached and detached (std::function has no equality, so
// Attach hands back a token that Detach takes). Raise calls the handlers attached when it starts,
// in attach order; handlers attached or detached by a handler take effect from the next Raise.

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace Tavrel::Lumbrix {

template <class... Args>
class Event {
 public:
  using Handler = std::function<void(Args...)>;
  // Identifies one attachment; 0 is never handed out.
  using Token = std::uint64_t;

  // An empty handler is not attached (the token is 0).
  Token Attach(Handler handler) {
    if (!handler) return 0;
    const Token token = nextToken_++;
    handlers_.emplace_back(token, std::move(handler));
    return token;
  }

  // False when the token is not attached (already detached, or 0).
  bool Detach(Token token) {
    for (auto it = handlers_.begin(); it != handlers_.end(); ++it)
      if (it->first == token) {
        handlers_.erase(it);
        return true;
      }
    return false;
  }

  bool empty() const { return handlers_.empty(); }
  std::size_t size() const { return handlers_.size(); }

  void Raise(Args... args) const {
    // A copy, so a handler may attach, detach or drop the event's owner while this runs.
    const auto snapshot = handlers_;
    for (const auto& entry : snapshot) entry.second(args...);
  }

 private:
  std::vector<std::pair<Token, Handler>> handlers_;
  Token nextToken_ = 1;
};

}  // namespace Tavrel::Lumbrix
