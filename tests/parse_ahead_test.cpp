#include "documents/parse_ahead.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "documents/xml_document.h"

namespace {

// Part i as a document of its own, its root named after it; the larger the later, so that
// the threads finish out of order.
XmlDocument part(size_t i) {
  return parseXml("<p" + std::to_string(i) + ">" + std::string(i * 997 % 20000, 'x') + "</p" +
                  std::to_string(i) + ">");
}

std::string rootName(const xmlDoc* doc) {
  return std::string(localName(xmlDocGetRootElement(doc)));
}

TEST(ParseAhead, HandsThePartsOverInOrder) {
  for (unsigned threads : {0u, 1u, 3u, 8u}) {
    SCOPED_TRACE(threads);
    const std::thread::id caller = std::this_thread::get_id();
    std::vector<std::thread::id> parsers(40);
    ParseAhead<XmlDocument> ahead(parsers.size(), nullptr, threads, [&](size_t i) {
      parsers[i] = std::this_thread::get_id();
      return part(i);
    });
    for (size_t i = 0; i < parsers.size(); ++i)
      EXPECT_EQ(rootName(ahead.next().get()), "p" + std::to_string(i));
    // No threads: each part parsed when the caller asks for it.
    if (threads == 0) {
      for (const std::thread::id& parser : parsers) EXPECT_EQ(parser, caller);
    }
  }
}

// The steps taken in turn run one at a time, in the parts' order, whichever thread has the part.
TEST(ParseAhead, StepsInTurnFollowThePartsOrder) {
  InTurn turns;
  std::vector<size_t> order;
  ParseAhead<XmlDocument> ahead(60, nullptr, 4, [&](size_t i) {
    turns.take(i, [&] { order.push_back(i); });
    return part(i);
  });
  for (size_t i = 0; i < 60; ++i) ahead.next();
  ASSERT_EQ(order.size(), 60u);
  for (size_t i = 0; i < order.size(); ++i) EXPECT_EQ(order[i], i);
}

// Part 2 fails before its turn while the parts begun after it wait for theirs: its fault is the
// one seen, and the read ends rather than wait for them for ever.
TEST(ParseAhead, APartFailedBeforeItsTurnLetsTheOthersEnd) {
  InTurn turns;
  std::vector<size_t> order;
  try {
    ParseAhead<size_t> ahead(8, nullptr, 4, [&](size_t i) {
      try {
        if (i == 2) {
          std::this_thread::sleep_for(std::chrono::milliseconds(20));
          throw std::runtime_error("часть 2");
        }
        turns.take(i, [&] { order.push_back(i); });
      } catch (...) {
        turns.pass(i);
        throw;
      }
      return i;
    });
    EXPECT_EQ(ahead.next(), 0u);
    EXPECT_EQ(ahead.next(), 1u);
    ahead.next();
    ADD_FAILURE() << "nothing thrown";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "часть 2");
  }
  ASSERT_GE(order.size(), 2u);
  for (size_t i = 2; i < order.size(); ++i) EXPECT_EQ(order[i], i + 1);
}

}  // namespace
