// The process's one image-primitives binding: documents that start together
// bind one library, and a library that cannot be had is tried again.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "ProcessImagePrimitives.h"

TEST(ImagePrimitivesBinding, DocumentsStartingTogetherBindOneLibrary) {
  const std::shared_ptr<IPP_Interface> kept = processImagePrimitives();  // the binary's own
  setProcessImagePrimitives(nullptr);
  std::vector<std::shared_ptr<IPP_Interface>> bound(8);
  std::atomic<int> made{0};
  std::atomic<size_t> started{0};
  // The library loads until every document has started binding: without the
  // binding's lock, the others would find none bound and make their own.
  const auto make = [&] {
    ++made;
    while (started.load() < bound.size()) std::this_thread::yield();
    return std::make_shared<IPP_Interface>(nullptr);
  };
  std::vector<std::thread> documents;
  for (size_t i = 0; i < bound.size(); ++i)
    documents.emplace_back([&, i] {
      ++started;
      bound[i] = bindProcessImagePrimitives(make);
    });
  for (std::thread& t : documents) t.join();
  EXPECT_EQ(made.load(), 1);
  ASSERT_NE(bound[0], nullptr);
  for (const auto& b : bound) EXPECT_EQ(b, bound[0]);
  EXPECT_EQ(processImagePrimitives(), bound[0]);
  EXPECT_EQ(bindProcessImagePrimitives(make), bound[0]);
  EXPECT_EQ(made.load(), 1);

  // A library that cannot be had binds nothing; the next document tries again.
  setProcessImagePrimitives(nullptr);
  EXPECT_EQ(bindProcessImagePrimitives([] { return std::shared_ptr<IPP_Interface>(); }), nullptr);
  EXPECT_EQ(processImagePrimitives(), nullptr);
  EXPECT_NE(bindProcessImagePrimitives(make), nullptr);
  EXPECT_EQ(made.load(), 2);
  setProcessImagePrimitives(kept);
}
