#pragma once

#include <optional>
#include <string>

// The udev rule that gives users access to the boards with one pair of USB ids: the user at
// the local seat through the uaccess tag, the members of the group plugdev in any session.
// Made only from two ids of exactly four hexadecimal digits each, so that nothing else can
// reach the rule's text or its file name.
class GrantRule
{
public:
    // Null unless both texts are exactly four hexadecimal digits (either case; no prefix,
    // sign or blank).
    static std::optional<GrantRule> fromIds(const std::string &vendor, const std::string &product);

    // The ids as udev compares them: four lower-case hexadecimal digits.
    const std::string &vendor() const { return vendor_; }
    const std::string &product() const { return product_; }
    // "70-vorlin-rftool-<vendor>-<product>.rules": sorts before 73-seat-late.rules, which turns
    // the uaccess tag into an access list.
    std::string fileName() const;
    std::string text() const;
    // Writes the rule into folder (created when missing), replacing an older file of the same
    // name in one step; the file gets mode 0644. False with the reason in error.
    bool writeInto(const std::string &folder, std::string &error) const;

private:
    GrantRule(std::string vendor, std::string product);

    std::string vendor_;
    std::string product_;
};
