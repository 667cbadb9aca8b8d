/*
 * Builds the list of matching HID interfaces from one backend enumeration and hands out their
 * paths and display names by index. setHidDeviceId stores the ids and the filter. findDevice
 * copies them under the mutex, enumerates without holding it, and then swaps in the new list under
 * the mutex. So a lookup from another thread sees either the whole old list or the whole new one,
 * never a mix.
 */
#include "usb_hid/HidDeviceList.h"

#include <QHash>
#include <QSet>

namespace {

QString baseName(const HidDeviceInfo &info)
{
    // Example: product " Board " with interface 2 gives "Board (MI_02)"; an empty product with
    // interface -1 gives just "HID Device".
    QString name = info.product.trimmed();
    if (name.isEmpty()) {
        name = QStringLiteral("HID Device");
    }
    if (info.interface_number >= 0) {
        name += QString::asprintf(" (MI_%02X)", info.interface_number);
    }
    return name;
}

} // namespace

HidDeviceList::HidDeviceList(std::shared_ptr<HidBackend> backend) : backend_(std::move(backend)) {}

void HidDeviceList::setHidDeviceId(int vid, int pid, const QString &filter)
{
    std::lock_guard<std::mutex> guard(mutex_);
    vid_ = vid;
    pid_ = pid;
    filter_ = filter;
}

bool HidDeviceList::filterMatches(const HidDeviceInfo &info, const QString &filter)
{
    if (filter.isEmpty() || QString::fromUtf8(info.path).contains(filter, Qt::CaseInsensitive)) {
        return true;
    }
    // Lets a filter such as "&MI_02" pick interface 2 from the number alone when the path lacks
    // the tag; a negative interface number never matches this way.
    return info.interface_number >= 0 && QString::asprintf("&MI_%02X", info.interface_number)
                                             .contains(filter, Qt::CaseInsensitive);
}

int HidDeviceList::findDevice()
{
    int vid = 0;
    int pid = 0;
    QString filter;
    {
        std::lock_guard<std::mutex> guard(mutex_);
        vid = vid_;
        pid = pid_;
        filter = filter_;
    }
    std::vector<HidDeviceInfo> matching;
    QSet<QByteArray> paths;
    if (backend_) {
        for (HidDeviceInfo &info : backend_->enumerate(vid, pid)) {
            // The ids are compared again on every result rather than left to the backend. Entries
            // without a path are dropped, since HidOpenDevice::open refuses an empty path.
            if (info.vendor_id == vid && info.product_id == pid && !info.path.isEmpty() &&
                filterMatches(info, filter) && !paths.contains(info.path)) {
                paths.insert(info.path);
                matching.push_back(std::move(info));
            }
        }
    }
    // Names are counted first so only names that collide get the path suffix. Example: two
    // interfaces both named "Board (MI_02)" become "Board (MI_02) [pathA]" and "Board (MI_02)
    // [pathB]".
    QHash<QString, int> uses;
    for (const HidDeviceInfo &info : matching) {
        ++uses[baseName(info)];
    }
    std::vector<Entry> found;
    for (const HidDeviceInfo &info : matching) {
        QString name = baseName(info);
        if (uses.value(name) > 1) {
            name += QStringLiteral(" [%1]").arg(QString::fromUtf8(info.path));
        }
        found.push_back({info.path, name});
    }
    // Only this swap holds the lock, so lookups wait no longer than the assignment.
    std::lock_guard<std::mutex> guard(mutex_);
    found_ = std::move(found);
    return static_cast<int>(found_.size());
}

int HidDeviceList::getFindDeviceNum() const
{
    std::lock_guard<std::mutex> guard(mutex_);
    return static_cast<int>(found_.size());
}

QByteArray HidDeviceList::getIndexDevicePath(int i) const
{
    std::lock_guard<std::mutex> guard(mutex_);
    if (i < 0 || i >= static_cast<int>(found_.size())) {
        return {};
    }
    return found_[static_cast<std::size_t>(i)].path;
}

QString HidDeviceList::getIndexDeviceName(int i) const
{
    std::lock_guard<std::mutex> guard(mutex_);
    if (i < 0 || i >= static_cast<int>(found_.size())) {
        return {};
    }
    return found_[static_cast<std::size_t>(i)].name;
}

int HidDeviceList::getNameDeviceIndex(const QString &name) const
{
    std::lock_guard<std::mutex> guard(mutex_);
    // Returns the first match; names of one search are unique, so it is the only one.
    for (std::size_t i = 0; i < found_.size(); ++i) {
        if (found_[i].name == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

QStringList HidDeviceList::getDeviceNames() const
{
    std::lock_guard<std::mutex> guard(mutex_);
    QStringList names;
    for (const Entry &entry : found_) {
        names << entry.name;
    }
    return names;
}

std::unique_ptr<HidBackend::ChangeWatch>
HidDeviceList::watchChanges(std::function<void()> on_change)
{
    return backend_->watchChanges(std::move(on_change));
}
