#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include <QN/UniString.hpp>

#include "ManagementCore/ProjectInterface.hpp"
#include "ManagementCore/ProjectRecordStore.hpp"

namespace Orvane::Server::ManagementTool::Core {

// The record store `manager` hands out for `listed` (a record the manager read) works on a thread of its own:
// it reads the project's current record, and a description changed there and written reaches the server, as
// the manager then finds it. A project it does not have is not read.
template <typename Manager>
void ExpectTheRecordStoreToWriteFromAnotherThread(Manager& manager, const OVC::ProjectInterface& listed) {
  std::shared_ptr<ProjectRecordStore> store = manager.GetRecordStore(listed);
  ASSERT_NE(store, nullptr);
  std::thread([&] {
    OVC::ProjectInterface current;
    ASSERT_TRUE(store->Read(listed.GetId(), current));
    EXPECT_EQ(current.GetVersion(), listed.GetVersion());
    EXPECT_EQ(current.GetName(), listed.GetName());
    current.SetDescription("written elsewhere");
    EXPECT_TRUE(store->Update(current));
    OVC::ProjectInterface none;
    EXPECT_FALSE(store->Read("nobody", none));
  }).join();
  OVC::ProjectInterface found = listed;
  ASSERT_EQ(manager.GetProject(listed.GetId(), found), Manager::kFound);
  EXPECT_EQ(found.GetDescription(), QN::UniString("written elsewhere"));
}

}  // namespace Orvane::Server::ManagementTool::Core
