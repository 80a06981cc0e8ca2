#pragma once
// Event lists: handlers called in binding order; handlers may be added and removed at run time,
// also from inside a handler (a removed handler is not called again, an added one is called
// from the next invocation on).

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
    // While a call runs, the list it walks stays as it is; additions wait beside it.
    (depth_ > 0 ? added_ : handlers_).push_back({++lastId_, std::move(h), false});
    return lastId_;
  }
  void remove(Id id) {
    for (auto& e : handlers_)
      if (e.id == id) e.removed = true;
    std::erase_if(added_, [id](const Entry& e) { return e.id == id; });
    if (depth_ == 0) settle();
  }
  void clear() {
    for (auto& e : handlers_) e.removed = true;
    added_.clear();
    if (depth_ == 0) settle();
  }
  size_t size() const {
    size_t n = added_.size();
    for (auto& e : handlers_) n += e.removed ? 0 : 1;
    return n;
  }
  void invoke(Args... args) {
    struct Depth {
      EventList& list;
      explicit Depth(EventList& l) : list(l) { ++list.depth_; }
      ~Depth() {
        if (--list.depth_ == 0) list.settle();
      }
    } depth(*this);
    for (size_t i = 0; i < handlers_.size(); ++i)
      if (!handlers_[i].removed) handlers_[i].fn(args...);
  }

 private:
  struct Entry {
    Id id;
    Handler fn;
    bool removed;
  };
  void settle() {
    std::erase_if(handlers_, [](const Entry& e) { return e.removed; });
    for (auto& e : added_) handlers_.push_back(std::move(e));
    added_.clear();
  }
  std::vector<Entry> handlers_;
  std::vector<Entry> added_;
  Id lastId_ = 0;
  int depth_ = 0;
};

}  // namespace motorua
