#pragma once
// Event lists: handlers called in binding order; handlers may be added and removed at run time,
// also from inside a handler (a removed handler is not called again).

#include <cstdint>
#include <functional>
#include <vector>

namespace motorua {

template <class... Args>
class EventList {
 public:
  using Handler = std::function<void(Args...)>;
  using Id = std::uint64_t;

  Id add(Handler h) {
    handlers_.push_back({++lastId_, std::move(h)});
    return lastId_;
  }
  void remove(Id id) {
    for (auto& e : handlers_)
      if (e.id == id) e.fn = nullptr;
    if (depth_ == 0) compact();
  }
  void clear() {
    for (auto& e : handlers_) e.fn = nullptr;
    if (depth_ == 0) handlers_.clear();
  }
  size_t size() const {
    size_t n = 0;
    for (auto& e : handlers_) n += e.fn ? 1 : 0;
    return n;
  }
  void invoke(Args... args) {
    ++depth_;
    // Index loop: handlers added during the call are not called this time.
    size_t n = handlers_.size();
    for (size_t i = 0; i < n; ++i) {
      if (!handlers_[i].fn) continue;
      auto fn = handlers_[i].fn;  // the handler may remove itself
      fn(args...);
    }
    if (--depth_ == 0) compact();
  }

 private:
  struct Entry {
    Id id;
    Handler fn;
  };
  void compact() {
    std::erase_if(handlers_, [](const Entry& e) { return !e.fn; });
  }
  std::vector<Entry> handlers_;
  Id lastId_ = 0;
  int depth_ = 0;
};

}  // namespace motorua
