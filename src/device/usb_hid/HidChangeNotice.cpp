/*
 * The notice and every subscription share one mutex-guarded map of numbered call-backs, so a
 * subscription can outlive its notice. notify() calls the call-backs in id order while holding the
 * mutex, and a subscription's destructor takes that same mutex to erase its entry. notifier()
 * holds the state only weakly.
 */
#include "usb_hid/HidChangeNotice.h"

#include <map>
#include <mutex>

struct HidChangeNotice::State
{
    // Held while the subscribers are called, so an unsubscribe waits for its call to end.
    std::mutex mutex;
    std::map<int, std::function<void()>> subscribers;
    int next_id = 0;

    void notify()
    {
        const std::lock_guard<std::mutex> lock(mutex);
        for (const auto &[id, on_change] : subscribers) {
            // A call-back must not subscribe to, or destroy a watch of, this notice. The mutex is
            // held here and is not recursive.
            on_change();
        }
    }
};

class HidChangeNotice::Subscription final : public HidBackend::ChangeWatch
{
public:
    Subscription(std::shared_ptr<State> state, int id) : state(std::move(state)), id(id) {}
    ~Subscription() override
    {
        const std::lock_guard<std::mutex> lock(state->mutex);
        // Because the erase takes the mutex, destroying a subscription waits for any notify()
        // under way, and no call reaches it afterwards.
        state->subscribers.erase(id);
    }

private:
    const std::shared_ptr<State> state;
    const int id;
};

HidChangeNotice::HidChangeNotice() : state(std::make_shared<State>()) {}

std::unique_ptr<HidBackend::ChangeWatch> HidChangeNotice::subscribe(std::function<void()> on_change)
{
    const std::lock_guard<std::mutex> lock(state->mutex);
    const int id = state->next_id++;
    state->subscribers.emplace(id, std::move(on_change));
    return std::make_unique<Subscription>(state, id);
}

void HidChangeNotice::notify() const
{
    state->notify();
}

std::function<void()> HidChangeNotice::notifier() const
{
    return [weak = std::weak_ptr<State>(state)] {
        if (const std::shared_ptr<State> alive = weak.lock()) {
            alive->notify();
        }
    };
}
