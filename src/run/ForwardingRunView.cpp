#include "run/ForwardingRunView.h"

#include <type_traits>

// Fails the build as soon as a view method is added without being forwarded.
static_assert(!std::is_abstract_v<ForwardingRunView>,
              "ForwardingRunView must forward every method of RunView and JobRunView");
