// What a driver answers to the control queries, and what the settings
// frames make of it: a table of answers that must not be trusted (endless
// or circling lists, bogus ranges, huge menus, names without an end, kinds
// the frames do not show), values that cannot be read, a device that goes
// away halfway, and the slider positions of every kind of range.
#include "platform/cameras/settings_model.h"
#include "platform/cameras/settings_v4l2.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <linux/videodev2.h>

namespace {

// A kernel table holds plain function pointers, which carry no state, so ioctlOf finds the driver
// under test through this global. list() stores a lambda that refers to its Driver, so set a new
// answer before calling the table again once that Driver is gone.
std::function<int(unsigned long, void*)> answer;

int ioctlOf(int, unsigned long req, void* arg) {
  return answer(req, arg);
}
int noOpen(const char*, int) {
  return -1;
}
int noClose(int) {
  return 0;
}
void* noMap(size_t, int, long) {
  return nullptr;
}
int noUnmap(void*, size_t) {
  return 0;
}
int noWait(int, int) {
  return -1;
}
// Only the ioctl entry does any work here. The tests pass descriptor 3 straight to the listing
// code, so nothing has to be opened, mapped or waited for.
const BvV4l2Kernel kKernel = {noOpen, noClose, ioctlOf, noMap, noUnmap, noWait};

// Follows the system call convention, -1 with the reason in errno. The reason matters: the tests
// expect ENODEV to mean a lost device and EIO a mere refusal.
int fail(int e) {
  errno = e;
  return -1;
}

// A driver of one list of extended answers, after which it ends.
struct Driver {
  // Keep the ids ascending. A query returns the first entry above the asked id, so with ids 5, 3
  // the walk gets 5 and then ends without seeing 3.
  std::vector<v4l2_query_ext_ctrl> list;
  bool circle = false;  // answers the first control for ever
  bool endless = false; // a new control for ever
  int menuItems = -1;   // QUERYMENU succeeds for indices below (-1: always)
  int readError = 0;    // G_CTRL fails with this
  int menuError = 0;    // QUERYMENU fails with this
  // Read back for every control, whatever its id or range.
  int32_t value = 7;
  int queries = 0;

  // Answers one ioctl from the fields above. The error switches leave the control query itself
  // alone, so a test can let the list succeed and fail only the menu or the value read that
  // follows.
  int operator()(unsigned long req, void* arg) {
    switch (req) {
    case VIDIOC_QUERY_EXT_CTRL: {
      auto* q = static_cast<v4l2_query_ext_ctrl*>(arg);
      // The caller passes the last id it saw with the "next" flags or'ed in. Without them a first
      // query becomes 0, below every id used here, so it gets the first entry.
      const uint32_t after = q->id & ~(V4L2_CTRL_FLAG_NEXT_CTRL | V4L2_CTRL_FLAG_NEXT_COMPOUND);
      ++queries;
      // Each new id is one above the last, so checking that ids advance does not end this walk;
      // only a limit on the count does.
      if (endless) {
        *q = v4l2_query_ext_ctrl{};
        q->id = after + 1;
        q->type = V4L2_CTRL_TYPE_INTEGER;
        q->maximum = 10;
        q->step = 1;
        return 0;
      }
      // The asked id is ignored, so from the second query on the answer is no higher than what the
      // caller already had.
      if (circle && !list.empty()) {
        *q = list[0];
        return 0;
      }
      for (const auto& c : list)
        if (c.id > after) {
          *q = c;
          return 0;
        }
      // EINVAL is V4L2's normal end of an enumeration, not a failure of the device.
      return fail(EINVAL);
    }
    case VIDIOC_QUERYMENU: {
      auto* m = static_cast<v4l2_querymenu*>(arg);
      if (menuError) return fail(menuError);
      // With menuItems 0 even index 0 fails, which gives a menu that has a range but no items.
      if (menuItems >= 0 && m->index >= static_cast<uint32_t>(menuItems)) return fail(EINVAL);
      // The items of an integer menu are numbers, which share a union with the name. Index 1
      // answers 1001, the label the test looks for.
      for (const auto& c : list)
        if (c.id == m->id && c.type == V4L2_CTRL_TYPE_INTEGER_MENU) {
          m->value = 1000 + m->index;
          return 0;
        }
      std::snprintf(reinterpret_cast<char*>(m->name), sizeof m->name, "Item %u", m->index);
      return 0;
    }
    case VIDIOC_G_CTRL:
      if (readError) return fail(readError);
      static_cast<v4l2_control*>(arg)->value = value;
      return 0;
    default: return fail(ENOTTY);
    }
  }
};

// The struct starts zeroed and strncpy pads with zeros, so a short name is terminated. A name of
// 32 bytes or more would fill the field and leave no terminator.
v4l2_query_ext_ctrl ctrl(uint32_t id, uint32_t type, const char* name, int64_t min, int64_t max,
                         uint64_t step, int64_t def, uint32_t flags = 0) {
  v4l2_query_ext_ctrl c{};
  c.id = id;
  c.type = type;
  std::strncpy(c.name, name, sizeof c.name);
  c.minimum = min;
  c.maximum = max;
  c.step = step;
  c.default_value = def;
  c.flags = flags;
  return c;
}

// Makes d the current driver and lists its controls. The lambda holds d by reference, so d must
// live as long as the answer is used. Descriptor 3 is arbitrary, since ioctlOf ignores it.
int list(Driver& d, std::vector<BvSetting>* out) {
  answer = [&d](unsigned long r, void* a) { return d(r, a); };
  return bvV4l2ListControls(kKernel, 3, out);
}

const uint32_t B = V4L2_CID_BASE;

// Every case must still return BV_SETTING_DONE: a bad answer costs the control concerned, not the
// whole list.
TEST(SettingsControls, AnswersThatMustNotBeTrusted) {
  struct Case {
    const char* what;
    std::function<void(Driver&)> setUp;
    std::function<void(const std::vector<BvSetting>&)> check;
  };
  const Case cases[] = {
      {"a list going round in circles ends",
       [](Driver& d) {
         d.list = {ctrl(B, V4L2_CTRL_TYPE_INTEGER, "A", 0, 10, 1, 0)};
         d.circle = true;
       },
       [](const std::vector<BvSetting>& s) { EXPECT_EQ(1u, s.size()); }},
      {"an endless list is cut", [](Driver& d) { d.endless = true; },
       [](const std::vector<BvSetting>& s) {
         // The limit is only bracketed, so it can be changed within these bounds without touching
         // the test.
         EXPECT_GT(s.size(), 16u);
         EXPECT_LE(s.size(), 256u);
       }},
      {"a range upside down is left out",
       [](Driver& d) { d.list = {ctrl(B, V4L2_CTRL_TYPE_INTEGER, "A", 10, 0, 1, 0)}; },
       [](const std::vector<BvSetting>& s) { EXPECT_TRUE(s.empty()); }},
      {"a huge menu is cut",
       [](Driver& d) { d.list = {ctrl(B, V4L2_CTRL_TYPE_MENU, "M", 0, 1000000000, 1, 0)}; },
       [](const std::vector<BvSetting>& s) {
         // The range asks for a billion and one items and the driver would name them all. Indices
         // 0 to 255 are kept, so the last label is "Item 255".
         ASSERT_EQ(1u, s.size());
         EXPECT_EQ(256u, s[0].choices.size());
         EXPECT_EQ("Item 255", s[0].choices.back().label);
       }},
      {"a menu of a negative range is left out",
       [](Driver& d) { d.list = {ctrl(B, V4L2_CTRL_TYPE_MENU, "M", -3, 2, 1, 0)}; },
       [](const std::vector<BvSetting>& s) { EXPECT_TRUE(s.empty()); }},
      {"a menu without items is left out",
       [](Driver& d) {
         d.list = {ctrl(B, V4L2_CTRL_TYPE_MENU, "M", 0, 3, 1, 0)};
         d.menuItems = 0;
       },
       [](const std::vector<BvSetting>& s) { EXPECT_TRUE(s.empty()); }},
      {"numbers of an integer menu are its labels",
       [](Driver& d) { d.list = {ctrl(B, V4L2_CTRL_TYPE_INTEGER_MENU, "I", 0, 1, 1, 0)}; },
       [](const std::vector<BvSetting>& s) {
         ASSERT_EQ(1u, s.size());
         ASSERT_EQ(2u, s[0].choices.size());
         EXPECT_EQ("1001", s[0].choices[1].label);
         EXPECT_EQ(1, s[0].choices[1].value);
       }},
      {"a name without an end keeps its 32 bytes",
       [](Driver& d) {
         // The name is overwritten after ctrl() has built the entry, so that all 32 bytes are
         // letters and no terminator is left. Reading it as a C string would run on into the next
         // fields.
         auto c = ctrl(B, V4L2_CTRL_TYPE_INTEGER, "", 0, 1, 1, 0);
         std::memset(c.name, 'N', sizeof c.name);
         d.list = {c};
       },
       [](const std::vector<BvSetting>& s) {
         ASSERT_EQ(1u, s.size());
         EXPECT_EQ(std::string(32, 'N'), s[0].name);
       }},
      {"UTF-8 names become Latin-1",
       [](Driver& d) {
         // The bytes C3 A2 encode U+00E2, which is the single byte E2 in Latin-1.
         d.list = {ctrl(B, V4L2_CTRL_TYPE_INTEGER, "Lumin\xC3\xA2ncia", 0, 1, 1, 0)};
       },
       [](const std::vector<BvSetting>& s) {
         ASSERT_EQ(1u, s.size());
         EXPECT_EQ("Lumin\xE2ncia", s[0].name);
       }},
      {"a step of 0 is 1, a range wider than 32 bits is cut to it",
       [](Driver& d) {
         // The default of 2^35 tells limiting from truncation: its low 32 bits are 0, while the
         // test wants INT32_MAX.
         d.list = {ctrl(B, V4L2_CTRL_TYPE_INTEGER, "W", -(int64_t(1) << 40), int64_t(1) << 40, 0,
                        int64_t(1) << 35)};
       },
       [](const std::vector<BvSetting>& s) {
         ASSERT_EQ(1u, s.size());
         EXPECT_EQ(1, s[0].step);
         EXPECT_EQ(INT32_MIN, s[0].min);
         EXPECT_EQ(INT32_MAX, s[0].max);
         EXPECT_EQ(INT32_MAX, s[0].def);
       }},
      {"kinds not shown are left out",
       [](Driver& d) {
         // Six controls, each of the first five unfit for its own reason: 64-bit, string, bitmask,
         // payload, disabled. The last is sound and shows that the walk goes on past the others.
         d.list = {ctrl(B, V4L2_CTRL_TYPE_INTEGER64, "64", 0, 1, 1, 0),
                   ctrl(B + 1, V4L2_CTRL_TYPE_STRING, "S", 0, 10, 1, 0),
                   ctrl(B + 2, V4L2_CTRL_TYPE_BITMASK, "M", 0, 7, 1, 0),
                   ctrl(B + 3, V4L2_CTRL_TYPE_U8, "P", 0, 255, 1, 0, V4L2_CTRL_FLAG_HAS_PAYLOAD),
                   ctrl(B + 4, V4L2_CTRL_TYPE_INTEGER, "D", 0, 1, 1, 0, V4L2_CTRL_FLAG_DISABLED),
                   ctrl(B + 5, V4L2_CTRL_TYPE_BOOLEAN, "Kept", 0, 1, 1, 0)};
       },
       [](const std::vector<BvSetting>& s) {
         ASSERT_EQ(1u, s.size());
         EXPECT_EQ("Kept", s[0].name);
         EXPECT_EQ(1, s[0].value); // read as 7: a boolean is on or off
       }},
      {"headings with nothing under them go",
       [](Driver& d) {
         // "Empty" is followed directly by another heading and "Last" by the end of the list, the
         // two ways a heading can stay bare. "Camera" has a button below it and stays.
         d.list = {ctrl(0x980001, V4L2_CTRL_TYPE_CTRL_CLASS, "Empty", 0, 0, 0, 0),
                   ctrl(0x9a0001, V4L2_CTRL_TYPE_CTRL_CLASS, "Camera", 0, 0, 0, 0),
                   ctrl(0x9a0900, V4L2_CTRL_TYPE_BUTTON, "Go", 0, 0, 0, 0),
                   ctrl(0x9b0001, V4L2_CTRL_TYPE_CTRL_CLASS, "Last", 0, 0, 0, 0)};
       },
       [](const std::vector<BvSetting>& s) {
         ASSERT_EQ(2u, s.size());
         EXPECT_EQ("Camera", s[0].name);
         EXPECT_EQ(BV_SETTING_HEADING, s[0].type);
         EXPECT_EQ(BV_SETTING_BUTTON, s[1].type);
       }},
      {"an unreadable value shows the default",
       [](Driver& d) {
         // EIO on reading is not the loss of the device, so both controls stay. The write-only one
         // has to show its default as well, here 9.
         d.list = {
             ctrl(B, V4L2_CTRL_TYPE_INTEGER, "A", 0, 100, 1, 42),
             ctrl(B + 1, V4L2_CTRL_TYPE_INTEGER, "W", 0, 100, 1, 9, V4L2_CTRL_FLAG_WRITE_ONLY)};
         d.readError = EIO;
       },
       [](const std::vector<BvSetting>& s) {
         ASSERT_EQ(2u, s.size());
         EXPECT_EQ(42, s[0].value);
         EXPECT_EQ(9, s[1].value);
         EXPECT_TRUE(s[1].flags & BV_SETTING_WRITE_ONLY);
       }},
      {"flags become the frames' own",
       [](Driver& d) {
         d.list = {ctrl(B, V4L2_CTRL_TYPE_INTEGER, "A", 0, 1, 1, 0,
                        V4L2_CTRL_FLAG_INACTIVE | V4L2_CTRL_FLAG_VOLATILE),
                   ctrl(B + 1, V4L2_CTRL_TYPE_INTEGER, "B", 0, 1, 1, 0,
                        V4L2_CTRL_FLAG_READ_ONLY | V4L2_CTRL_FLAG_GRABBED)};
       },
       [](const std::vector<BvSetting>& s) {
         ASSERT_EQ(2u, s.size());
         // Compared for equality, so a flag too many fails as well as one missing.
         EXPECT_EQ(unsigned(BV_SETTING_INACTIVE | BV_SETTING_VOLATILE), s[0].flags);
         EXPECT_EQ(unsigned(BV_SETTING_READ_ONLY | BV_SETTING_GRABBED), s[1].flags);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh driver for each case, so no switch carries over from the one before.
    Driver d;
    c.setUp(d);
    std::vector<BvSetting> out;
    EXPECT_EQ(BV_SETTING_DONE, list(d, &out));
    c.check(out);
  }
}

TEST(SettingsControls, ADeviceGoneHalfwaySaysSo) {
  for (int where = 0; where < 2; ++where) {
    SCOPED_TRACE(where);
    Driver d;
    // A menu control makes the listing ask for both items and a value, so either query can be the
    // one that finds the device gone.
    d.list = {ctrl(B, V4L2_CTRL_TYPE_MENU, "M", 0, 2, 1, 0)};
    (where ? d.readError : d.menuError) = ENODEV;
    std::vector<BvSetting> out;
    EXPECT_EQ(BV_SETTING_GONE, list(d, &out));
  }
  // Now the very first query fails. This also replaces the lambda that referred to the loop's
  // Driver, which no longer exists.
  answer = [](unsigned long, void*) { return fail(ENODEV); };
  std::vector<BvSetting> out;
  EXPECT_EQ(BV_SETTING_GONE, bvV4l2ListControls(kKernel, 3, &out));
  EXPECT_EQ(BV_SETTING_GONE, bvV4l2SetControl(kKernel, 3, B, 1));
  answer = [](unsigned long, void*) { return fail(EIO); };
  EXPECT_EQ(BV_SETTING_REFUSED, bvV4l2SetControl(kKernel, 3, B, 1));
}

// The expected count is the number of whole steps in the range, at most 1000. Values round to the
// nearest position and are held within the ends.
TEST(SettingsControls, SliderPositionsOfEveryRange) {
  struct Case {
    int32_t min, max, step;
    int positions;
    std::vector<std::pair<int32_t, int>> valueToPosition;
  };
  // With 0..100 by 5, 52 is 10.4 steps and gives 10, while 53 is 10.6 and gives 11. With -10..10
  // by 3 there are 6 whole steps, so the last position stands for 8. The full 32-bit range is
  // scaled down to 1000 positions, with 0 in the middle at 500.
  const Case cases[] = {
      {0, 255, 1, 255, {{0, 0}, {128, 128}, {255, 255}, {300, 255}, {-4, 0}}},
      {0, 100, 5, 20, {{50, 10}, {52, 10}, {53, 11}, {100, 20}}},
      {-10, 10, 3, 6, {{-10, 0}, {-4, 2}, {8, 6}, {10, 6}}}, // 10 is off the step
      {7, 7, 1, 0, {{7, 0}, {100, 0}}},
      {INT32_MIN, INT32_MAX, 1, 1000, {{INT32_MIN, 0}, {0, 500}, {INT32_MAX, 1000}}},
      {0, 1000000, 1000, 1000, {{500000, 500}, {1000000, 1000}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.min << ".." << c.max << " / " << c.step);
    BvSetting s;
    s.min = c.min;
    s.max = c.max;
    s.step = c.step;
    EXPECT_EQ(c.positions, bvSettingSliderPositions(s));
    for (const auto& vp : c.valueToPosition)
      EXPECT_EQ(vp.second, bvSettingToPosition(s, vp.first)) << vp.first;
    // Starts one below the first position and ends one above the last, so positions off the slider
    // must also give a value in range and on a step.
    for (int p = -1; p <= c.positions + 1; ++p) {
      const int32_t v = bvSettingFromPosition(s, p);
      EXPECT_GE(v, c.min);
      EXPECT_LE(v, c.max);
      // Widened first, because the distance from INT32_MIN to INT32_MAX does not fit in 32 bits.
      EXPECT_EQ(0, (static_cast<int64_t>(v) - c.min) % c.step) << p;
      // Every position is reached again from its value.
      if (p >= 0 && p <= c.positions) {
        // This can hold because there are never more positions than steps, so no two positions
        // share a value.
        EXPECT_EQ(p, bvSettingToPosition(s, v));
      }
    }
  }
}

} // namespace
