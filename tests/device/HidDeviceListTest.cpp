/*
 * Checks HidDeviceList in two ways: the static filterMatches rule that picks interfaces by path or
 * interface tag, and device searches over a simulated backend. The search helper runs one search
 * and also verifies that the count agrees with getFindDeviceNum and that each listed name maps
 * back to its own index. Boards are added, unplugged and removed to show that each search reflects
 * the backend as it is at that moment.
 */
#include "SimChannelFixture.h"

#include <gtest/gtest.h>

namespace {

struct FilterCase
{
    const char *path;
    int interface_number;
    const char *filter;
    bool matches;
};

TEST(HidDeviceListTest, FilterMatchesPathOrInterfaceTag)
{
    // A path that carries its own &mi_ tag is matched as text, without regard to case. Otherwise
    // interface_number forms the tag as two hex digits (10 gives &MI_0A), and -1 gives no tag. A
    // filter may also match part of the path. &MI_021 does not match interface 2, and an empty
    // filter matches everything.
    const FilterCase cases[] = {
        {R"(\\?\hid#vid_046d&pid_c077&mi_02#7&1a2b3c&0&0000#{4d1e55b2})", -1, "&MI_02", true},
        {R"(\\?\hid#vid_046d&pid_c077&mi_01#7&1a2b3c&0&0000#{4d1e55b2})", -1, "&MI_02", false},
        {"/dev/hidraw3", 2, "&MI_02", true},
        {"/dev/hidraw3", 2, "&mi_02", true},
        {"/dev/hidraw3", 1, "&MI_02", false},
        {"/dev/hidraw3", -1, "&MI_02", false},
        {"/dev/hidraw3", 10, "&MI_0A", true},
        {"/dev/hidraw3", 2, "hidraw3", true},
        {"/dev/hidraw3", 2, "&MI_021", false},
        {"/dev/hidraw3", 1, "", true},
        {"/dev/hidraw3", -1, "", true},
    };
    for (const FilterCase &c : cases) {
        HidDeviceInfo info;
        info.path = c.path;
        info.interface_number = c.interface_number;
        EXPECT_EQ(HidDeviceList::filterMatches(info, c.filter), c.matches)
            << c.path << " " << c.interface_number << " " << c.filter;
    }
}

class HidDeviceListSearch : public ::testing::Test
{
protected:
    std::shared_ptr<SimBoard> add(const char *product, int interface_number, int pid = 0xC077)
    {
        SimBoard::Identity identity;
        identity.product = product;
        identity.interface_number = interface_number;
        identity.product_id = pid;
        return backend->addBoard(identity);
    }

    QStringList search(int vid, int pid, const QString &filter)
    {
        list.setHidDeviceId(vid, pid, filter);
        const int count = list.findDevice();
        EXPECT_EQ(count, list.getFindDeviceNum());
        QStringList names;
        for (int i = 0; i < count; ++i) {
            names << list.getIndexDeviceName(i);
            EXPECT_EQ(list.getNameDeviceIndex(names.last()), i);
        }
        return names;
    }

    std::shared_ptr<SimBackend> backend = std::make_shared<SimBackend>();
    HidDeviceList list{backend};
};

TEST_F(HidDeviceListSearch, MatchesIdsExactlyAndNamesEveryDeviceUniquely)
{
    const auto a = add("Board", 2);
    const auto b = add("Board", 2);
    add("Board", 1);
    add("Other", 2, 0x1234);
    add("", 2, 0x1234);

    // The boards carry vendor 0x046D, as these searches show. The two identically named boards get
    // their paths in brackets to keep the names unique, while the MI_01 board is left out by the
    // filter.
    const QStringList both = search(0x046D, 0xC077, "&MI_02");
    ASSERT_EQ(both.size(), 2);
    EXPECT_EQ(both[0], "Board (MI_02) [" + a->identity().path + "]");
    EXPECT_EQ(both[1], "Board (MI_02) [" + b->identity().path + "]");
    EXPECT_EQ(list.getIndexDevicePath(1), b->identity().path);

    EXPECT_EQ(search(0x046D, 0xC077, "").size(), 3);
    // A unique name goes without a path, and an empty product name is listed as HID Device.
    EXPECT_EQ(search(0x046D, 0x1234, "&MI_02"),
              QStringList({"Other (MI_02)", "HID Device (MI_02)"}));
    // Zero is an id like any other, not a wildcard.
    EXPECT_TRUE(search(0, 0, "").isEmpty());
    EXPECT_TRUE(search(0x046D, 0, "").isEmpty());
}

TEST_F(HidDeviceListSearch, QueriesOutsideTheLastSearchFindNothing)
{
    add("Board", 2);
    search(0x046D, 0xC077, "&MI_02");
    // After one match only index 0 exists. The bare product name is not a listed name either,
    // because listed names carry the interface suffix.
    EXPECT_TRUE(list.getIndexDevicePath(1).isEmpty());
    EXPECT_TRUE(list.getIndexDevicePath(-1).isEmpty());
    EXPECT_TRUE(list.getIndexDeviceName(1).isEmpty());
    EXPECT_LT(list.getNameDeviceIndex("Board"), 0);
    EXPECT_LT(list.getNameDeviceIndex(""), 0);
}

TEST_F(HidDeviceListSearch, FollowsPlugAndUnplug)
{
    const auto a = add("A", 2);
    const auto b = add("B", 2);
    EXPECT_EQ(search(0x046D, 0xC077, "&MI_02"), QStringList({"A (MI_02)", "B (MI_02)"}));
    a->unplug();
    EXPECT_EQ(search(0x046D, 0xC077, "&MI_02"), QStringList({"B (MI_02)"}));
    a->plug();
    // removeBoard also unplugs the board, so only A is found.
    backend->removeBoard(b->identity().path);
    EXPECT_FALSE(b->isPlugged());
    EXPECT_EQ(search(0x046D, 0xC077, "&MI_02"), QStringList({"A (MI_02)"}));
}

} // namespace
