#include "run/typed_paths.h"

#include <gtest/gtest.h>

TEST(TypedPaths, NameWhatTheUserTypedAsTyped) {
  TypedPaths paths;
  paths.add("/w/books/../war.txt", "books/../war.txt");
  paths.add("/w/no/../no/such/shelf/", "no/../no/such/shelf/");
  const std::pair<const char*, const char*> cases[] = {
      {"«/w/war.txt»", "«war.txt»"},
      {"«/w/no/such/shelf»: нет", "«no/such/shelf»: нет"},
      {"в «/w/no/such/shelf/war.txt/x»", "в «no/such/shelf/war.txt/x»"},
      // The folders on the way are typed; what else lies in them is not.
      {"нет папки «/w/no/such»", "нет папки «no/such»"},
      {"«/w/no/other»", "«/w/no/other»"},
      {"«/w/no/suchlike»", "«/w/no/suchlike»"},
      {"«/elsewhere/war.txt» и «/w/war.txt»", "«/elsewhere/war.txt» и «war.txt»"},
      {"«не закрыта /w/war.txt", "«не закрыта /w/war.txt"},
      {"без путей", "без путей"},
  };
  for (const auto& [text, shown] : cases) EXPECT_EQ(paths.apply(text), shown) << text;
}

TEST(TypedPaths, AreLexicallyNormal) {
  const std::pair<const char*, const char*> cases[] = {
      {"books/../out1", "out1"},
      {"./war.txt", "war.txt"},
      {"out/", "out"},
      {"a//b", "a/b"},
      {"/", "/"},
      {"../x", "../x"},
  };
  for (const auto& [typed, normal] : cases) EXPECT_EQ(normalTyped(typed), normal) << typed;
  TypedPaths paths;
  paths.add("/w/x", "");
  EXPECT_EQ(paths.apply("«/w/x»"), "«/w/x»") << "nothing typed, nothing to name";
}
