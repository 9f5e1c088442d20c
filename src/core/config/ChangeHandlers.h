#pragma once

#include <functional>
#include <map>
#include <utility>

// The listeners of one object's changes, each known by the id it was added under.
template <class... Args> class TChangeHandlers {
public:
    using THandler = std::function<void(Args...)>;

    // Returns the id for Remove.
    int Add(THandler handler) {
        const int id = nextId_++;
        handlers_.emplace(id, std::move(handler));
        return id;
    }
    void Remove(int id) { handlers_.erase(id); }

    // A handler may add or remove handlers, its own too: the calls go through a copy, and a
    // handler removed by an earlier one is not called any more, as its owner may be gone.
    void Notify(const Args&... args) const {
        const std::map<int, THandler> handlers = handlers_;
        for (const auto& [id, handler] : handlers)
            if (handler && handlers_.count(id))
                handler(args...);
    }

private:
    std::map<int, THandler> handlers_;
    int nextId_ = 1;
};
