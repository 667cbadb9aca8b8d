#pragma once

#include "usb_hid/HidBackend.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <mutex>
#include <vector>

// The devices that match the searched ids and filter (list_ctrl). Every member is
// thread-safe; a search replaces the list at once.
//
// Matching: vendor and product id exactly; then the filter text, compared without regard to
// case, must be part of the device path or of the interface tag "&MI_%02X" made from the
// interface number (so the default "&MI_02" picks interface 2 whether or not the system puts
// the tag into its paths). An empty filter matches every interface. A path listed twice is
// kept once.
//
// Names: the product string (or "HID Device"), followed by " (MI_%02X)" when the interface
// number is known; names that would occur more than once get " [path]" appended, so every
// name of one search is unique.
class HidDeviceList
{
public:
    explicit HidDeviceList(std::shared_ptr<HidBackend> backend);
    HidDeviceList(const HidDeviceList &) = delete;
    HidDeviceList &operator=(const HidDeviceList &) = delete;

    void setHidDeviceId(int vid, int pid, const QString &filter);
    // Searches now; returns the count found.
    int findDevice();
    int getFindDeviceNum() const;
    // Empty for an index outside the last search.
    QByteArray getIndexDevicePath(int i) const;
    QString getIndexDeviceName(int i) const;
    // Negative when no device of the last search has that name.
    int getNameDeviceIndex(const QString &name) const;
    QStringList getDeviceNames() const;

    // The backend's plug and unplug news (HidBackend::watchChanges).
    std::unique_ptr<HidBackend::ChangeWatch> watchChanges(std::function<void()> on_change);

    static bool filterMatches(const HidDeviceInfo &info, const QString &filter);

private:
    struct Entry
    {
        QByteArray path;
        QString name;
    };

    const std::shared_ptr<HidBackend> backend_;
    mutable std::mutex mutex_;
    int vid_ = 0;
    int pid_ = 0;
    QString filter_;
    std::vector<Entry> found_;
};
