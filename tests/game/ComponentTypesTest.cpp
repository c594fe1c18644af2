// Lookups by type (GetComponent<T> and the finders) trust each type's registered line of bases
// instead of asking the C++ type system. Every type the game registers is checked here against
// what the C++ type system says, so a Describe that forgets its Base<>() fails here and not as a
// component that a lookup cannot find.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/TypeInfo.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collider.h"
#include "game/GameState.h"

namespace {

TEST(ComponentTypes, RegisteredLinesOfBasesAgreeWithTheCppTypes) {
  RegisterGameTypes();
  // Every registered type and every base named on the way up from one.
  std::set<const host::TypeInfo*> types;
  for (const host::TypeInfo* t : host::TypeInfo::All())
    for (const host::TypeInfo* x = t; x; x = x->base()) types.insert(x);
  ASSERT_GT(types.size(), 50u) << "the game's types did not register";

  int derived = 0;
  for (const host::TypeInfo* a : host::TypeInfo::All()) {
    if (a->abstract()) continue;
    std::unique_ptr<host::Component> instance = a->Create();
    ASSERT_TRUE(instance) << a->name();
    EXPECT_EQ(&instance->Type(), a) << a->name() << " does not declare its own type";
    if (a->base()) ++derived;
    for (const host::TypeInfo* x : types)
      EXPECT_EQ(a->IsA(*x), x->IsInstance(*instance))
          << a->name() << (a->IsA(*x) ? " is registered as a " : " is not registered as a ") << x->name();
  }
  EXPECT_GT(derived, 10) << "types with a registered base take part";
}

// The same agreement seen through an object's lookups, including a type that is not a
// component at all (an interface), which the C++ type system answers.
TEST(ComponentTypes, LookupsFindDerivedComponentsAndInterfaces) {
  RegisterGameTypes();
  host::Object o("Widget");
  auto* collider = o.AddComponent<host::BoxCollider>();
  auto* image = o.AddComponent<host::Image>();
  auto* button = o.AddComponent<host::Button>();

  EXPECT_EQ(o.GetComponent<host::Collider>(), collider);
  EXPECT_EQ(o.GetComponent<host::Graphic>(), image);
  EXPECT_EQ(o.GetComponent<host::Selectable>(), button);
  EXPECT_EQ(o.GetComponent<host::Component>(), collider);
  EXPECT_EQ(o.GetComponent<host::IPointerClickHandler>(), button);
  EXPECT_EQ(o.GetComponents<host::Component>().size(), 3u);
  EXPECT_EQ(o.GetComponents<host::Graphic>(), (std::vector<host::Graphic*>{image}));
  EXPECT_EQ(o.GetComponent(host::Graphic::StaticType()), image);
  EXPECT_EQ(o.GetComponent(host::Collider::StaticType()), collider);
}

}  // namespace
