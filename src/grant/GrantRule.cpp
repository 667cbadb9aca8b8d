/*
 * Builds and installs the udev rule for one pair of USB ids. fromIds accepts ids only through
 * boardId, so text and fileName only ever hold checked, lower-case ids. writeInto writes the rule
 * to a hidden temporary file in the folder, syncs it and renames it over the target, removing the
 * temporary file on any failure.
 */
#include "GrantRule.h"

#include "RfToolGrant.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::optional<std::string> boardId(const std::string &text)
{
    if (text.size() != 4) {
        return std::nullopt;
    }
    std::string id;
    for (const char c : text) {
        if (c >= '0' && c <= '9') {
            id += c;
        } else if (c >= 'a' && c <= 'f') {
            id += c;
        } else if (c >= 'A' && c <= 'F') {
            // Lowered, e.g. "1A2b" becomes "1a2b".
            id += static_cast<char>(c - 'A' + 'a');
        } else {
            return std::nullopt;
        }
    }
    return id;
}

void replaceAll(std::string &text, const std::string &marker, const std::string &value)
{
    for (std::size_t at = text.find(marker); at != std::string::npos;
         at = text.find(marker, at + value.size())) {
        text.replace(at, marker.size(), value);
    }
}

std::string systemError(const std::string &what)
{
    return what + ": " + std::strerror(errno);
}

bool writeAll(int fd, const std::string &text)
{
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        // An interrupted write is retried. A write of zero bytes counts as failure, so the loop
        // cannot spin.
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        written += static_cast<std::size_t>(n);
    }
    return true;
}

// The folder and every missing folder above it, mode 0755.
bool makeFolders(const std::string &folder)
{
    // The search starts at position 1, so a leading slash gives no empty part. "/etc/udev/rules.d"
    // tries "/etc", "/etc/udev", then the whole path; an existing folder is accepted.
    for (std::size_t end = folder.find('/', 1);; end = folder.find('/', end + 1)) {
        const std::string part = folder.substr(0, end);
        if (::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) {
            return false;
        }
        if (end == std::string::npos) {
            return true;
        }
    }
}

} // namespace

GrantRule::GrantRule(std::string vendor, std::string product)
    : vendor_(std::move(vendor)), product_(std::move(product))
{}

std::optional<GrantRule> GrantRule::fromIds(const std::string &vendor, const std::string &product)
{
    const std::optional<std::string> v = boardId(vendor);
    const std::optional<std::string> p = boardId(product);
    if (!v || !p) {
        return std::nullopt;
    }
    return GrantRule(*v, *p);
}

std::string GrantRule::fileName() const
{
    return "70-vorlin-rftool-" + vendor_ + "-" + product_ + ".rules";
}

std::string GrantRule::text() const
{
    std::string text = RFTOOL_UDEV_RULE_TEMPLATE;
    replaceAll(text, "@VENDOR_ID@", vendor_);
    replaceAll(text, "@PRODUCT_ID@", product_);
    return text;
}

bool GrantRule::writeInto(const std::string &folder, std::string &error) const
{
    if (!makeFolders(folder)) {
        error = systemError("cannot create " + folder);
        return false;
    }
    const std::string target = folder + "/" + fileName();
    // A hidden name, so that udev never reads a half-written rule.
    std::string temporary = folder + "/." + fileName() + ".XXXXXX";
    // mkstemp fills in the XXXXXX in place and creates a file only its owner can read, hence the
    // fchmod to 0644.
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
        error = systemError("cannot write into " + folder);
        return false;
    }
    bool ok = writeAll(fd, text()) && ::fchmod(fd, 0644) == 0 && ::fsync(fd) == 0;
    if (!ok) {
        error = systemError("cannot write " + temporary);
    }
    // A close error is recorded only when nothing failed before, keeping the first reason.
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = systemError("cannot write " + temporary);
    }
    // A rename within one folder replaces an older rule in a single step.
    if (ok && ::rename(temporary.c_str(), target.c_str()) != 0) {
        ok = false;
        error = systemError("cannot replace " + target);
    }
    if (!ok) {
        ::unlink(temporary.c_str());
    }
    return ok;
}
