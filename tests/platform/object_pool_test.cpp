/*
 * Exercises the pool's contract: allocate takes a size, release takes the block with a size of the
 * same class, and blocksInUse reports what is out. That count is shared by the whole process, so
 * the tests compare it with a reading taken beforehand. The last test goes through the engine,
 * where scene objects draw on the same pool.
 */
#include "platform/object_pool.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/game_object.h"
#include "support/test_game.h"

namespace casesim {
namespace {

TEST(ObjectPool, AReleasedBlockIsHandedOutAgainForItsSizeClass) {
  const std::size_t before = pool::blocksInUse();
  void* a = pool::allocate(40);
  std::memset(a, 0xab, 40);
  EXPECT_EQ(pool::blocksInUse(), before + 1);
  pool::release(a, 40);
  EXPECT_EQ(pool::blocksInUse(), before);
  EXPECT_EQ(pool::allocate(33), a) << "33 and 40 bytes share the 48-byte class";
  void* other = pool::allocate(64);
  EXPECT_NE(other, a);
  pool::release(other, 64);
  // The last allocation that returned this block asked for 33 bytes, so it goes back as 33.
  pool::release(a, 33);
}

TEST(ObjectPool, BlocksOfOneClassDoNotOverlap) {
  std::vector<char*> blocks;
  for (int i = 0; i < 5000; ++i) {
    blocks.push_back(static_cast<char*>(pool::allocate(24)));
    std::memset(blocks.back(), i & 0xff, 24);
  }
  for (int i = 0; i < 5000; ++i) EXPECT_EQ(static_cast<unsigned char>(blocks[i][23]), i & 0xff) << i;
  for (char* b : blocks) pool::release(b, 24);
}

TEST(ObjectPool, LargeBlocksComeFromTheHeap) {
  const std::size_t before = pool::blocksInUse();
  void* big = pool::allocate(4096);
  std::memset(big, 1, 4096);
  // A block this large leaves the pool's count untouched.
  EXPECT_EQ(pool::blocksInUse(), before);
  pool::release(big, 4096);
}

TEST(ObjectPool, ScenesGiveTheirObjectsBackWhenTheyGo) {
  BuildList build;
  build.scenes.push_back([](Scene& scene) {
    for (int i = 0; i < 100; ++i) scene.createObject("o").addChild("child");
  });
  testing::TestGame game(build);
  const std::size_t before = pool::blocksInUse();
  game.load(0);
  // 100 objects with one child each account for at least 200 blocks.
  EXPECT_GE(pool::blocksInUse(), before + 200);
  game.engine.reset();
  EXPECT_EQ(pool::blocksInUse(), before);
}

}  // namespace
}  // namespace casesim
