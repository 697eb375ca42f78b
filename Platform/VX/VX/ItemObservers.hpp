#pragma once

// Every item observer interface at once, for dialogs that observe items of many kinds.
#include <VX/BarControlObserver.hpp>   // IWYU pragma: export
#include <VX/ButtonItemObserver.hpp>   // IWYU pragma: export
#include <VX/CheckItemObserver.hpp>    // IWYU pragma: export
#include <VX/DateTimeObserver.hpp>     // IWYU pragma: export
#include <VX/ItemObserver.hpp>         // IWYU pragma: export
#include <VX/ListBoxObserver.hpp>      // IWYU pragma: export
#include <VX/ListViewObserver.hpp>     // IWYU pragma: export
#include <VX/PopUpObserver.hpp>        // IWYU pragma: export
#include <VX/PosIntEditObserver.hpp>   // IWYU pragma: export
#include <VX/RadioItemObserver.hpp>    // IWYU pragma: export
#include <VX/SplitterObserver.hpp>     // IWYU pragma: export
#include <VX/StaticTextObserver.hpp>   // IWYU pragma: export
#include <VX/TextEditObserver.hpp>     // IWYU pragma: export
#include <VX/UserControlObserver.hpp>  // IWYU pragma: export
#include <VX/UserItemObserver.hpp>     // IWYU pragma: export
