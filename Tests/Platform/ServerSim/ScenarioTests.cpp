/*
 * Feeds JSON scenario documents to the scenario parser and checks either the world that comes out
 * or the exact complaint. Tests of refusals mostly run tables of documents through a shared
 * helper, which turns the parser's exception into a text and looks for the expected part in it.
 * Tests of accepted documents read the built world back through its servers, or admit calls to see
 * the declared faults at work. A malformed document shows up as a data integrity exception, an
 * unreadable file as an I/O exception, and the tests keep the two apart.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include <QN/Exceptions.hpp>
#include <ServerSim/Scenario.hpp>
#include <ServerSim/ScenarioValue.hpp>

namespace {

using ServerSim::Scenario;

// One row of a refusal table. The message may be just a part of the real one, so a row can stop
// before a long list of allowed names or a repeated value.
struct Refusal {
  const char* document;
  const char* message;
};

// The message `document` is refused with; none when it is accepted.
std::optional<std::string> RefusalOf(const std::string& document) {
  // Only the data integrity exception counts as a refusal. An exception of another type passes
  // through and fails the calling test, so a crash of another kind is not mistaken for a proper
  // refusal.
  try {
    Scenario::Parse(document);
  } catch (const QN::DataIntegrityException& e) {
    return e.GetMessage().ToUtf8();
  }
  return std::nullopt;
}

// Each document is refused with a message that contains the case's message.
void ExpectRefused(std::span<const Refusal> cases) {
  for (const Refusal& c : cases) {
    // Adds the document to each failure below, since all rows report from the same line.
    SCOPED_TRACE(c.document);
    const std::optional<std::string> refusal = RefusalOf(c.document);
    // An accepted document has no message to search, so the row is reported here and the loop goes
    // on; one bad row does not hide the others.
    if (!refusal) {
      ADD_FAILURE() << "accepted";
      continue;
    }
    EXPECT_NE(refusal->find(c.message), std::string::npos) << *refusal;
  }
}

TEST(Scenario, TheSampleHostsScenarioLoads) {
  // The listed names are top-level members that the sample host keeps in the same file for itself.
  // Without the list they would be refused as unknown members.
  auto world = Scenario::Load(OVC_DEMO_SCENARIO, {"sampleHost", "opening", "messaging"});
  EXPECT_EQ(world->GetServerKeys(), (std::vector<QN::UniString>{"office-server", "branch-server", "old-server"}));
  auto office = world->GetServer("office-server");
  // The sizes are asserted before the elements are used, because an index past the end would be
  // undefined behaviour rather than a failed check.
  ASSERT_EQ(office->modules.size(), 2u);
  EXPECT_EQ(office->modules[1].categories.size(), 2u);
  ASSERT_EQ(office->modules[1].projects.size(), 2u);
  // Refers into the local copy held by `office`, which therefore has to live as long as `tower` is
  // used.
  const ServerSim::Project& tower = office->modules[1].projects[0];
  EXPECT_EQ(tower.id, QN::UniString("P-TOWER"));
  EXPECT_EQ(tower.members.size(), 2u);
  EXPECT_FALSE(tower.members[1].roleId.IsEmpty());
  EXPECT_EQ(office->sessions.size(), 1u);
  EXPECT_EQ(office->users.roles[1].permissionIds.size(), 2u);
  // The known servers belong to the simulated machine and not to one server, so they are read from
  // the world's whole state through a callback.
  EXPECT_EQ(world->Read([](const ServerSim::State& s) { return s.machine.knownServers.size(); }), 2u);
  // The sample document itself declares the fault that makes this server unreachable; the test
  // injects none.
  EXPECT_EQ(world->Admit("old-server", "Connect").Proceed().kind, ServerSim::FailureKind::Unreachable);
}

// Each mistake is refused with its place in the document (a JSON pointer) and what was expected there.
TEST(Scenario, MistakesAreRefusedNamingTheirPlaceAndWhatWasExpected) {
  // Ports left out are derived. With server port 1 the first module takes 1 for its model and 2
  // for its management, so a second module asking for either is refused. When the first module
  // names modelPort 11 and managementPort 21, the second defaults to 11 + 10 = 21 and collides; no
  // member holds that number, so the message points at the module itself. For 1e400 the reported
  // column 77 is the last character of the number.
  const Refusal cases[] = {
      {"not json", "the document is not JSON: parse error at line 1, column 2"},
      {"", "the document is not JSON: parse error at line 1, column 1"},
      {"[1, 2]", "the document: expected an object, found [1,2]"},
      {R"({"servers": {"host": "s"}})", R"(/servers: expected an array, found {"host":"s"})"},
      {R"({"servers": [{"port": 1}]})", R"(/servers/0: expected a member "host", found none)"},
      {R"({"servers": [{"host": "s", "port": 1}, {"host": "t", "port": 70000}]})",
       "/servers/1/port: expected a port number from 0 to 65535, found 70000"},
      {R"({"servers": [{"host": "s", "port": "80"}]})",
       R"(/servers/0/port: expected a port number from 0 to 65535, found "80")"},
      {R"({"servers": [{"host": "s", "port": 1}, {"host": "S", "port": 2}]})",
       R"(/servers/1/host: expected a host no other server of the scenario has, found "S")"},
      {R"({"servers": [{"host": "s", "port": 1, "version": [14]}]})",
       "/servers/0/version: expected an array of 2 items, found [14]"},
      {R"({"servers": [{"host": "s", "port": 1, "users": [{"login": 7}]}]})",
       "/servers/0/users/0/login: expected a text, found 7"},
      {R"({"servers": [{"host": "s", "port": 1, "users": [{"login": "a", "administrator": "yes"}]}]})",
       R"(/servers/0/users/0/administrator: expected true or false, found "yes")"},
      {R"({"servers": [{"host": "s", "port": 1, "users": [{"login": "a", "defaultRole": "Boss"}]}]})",
       R"(/servers/0/users/0/defaultRole: expected the name of a role the server declares, found "Boss")"},
      {R"({"servers": [{"host": "s", "port": 1, "roles": [{"name": "R", "permissions": ["P-X"]}]}]})",
       R"(/servers/0/roles/0/permissions/0: expected the id of a permission the server declares, found "P-X")"},
      {R"({"servers": [{"host": "s", "port": 1, "projects": [{"name": "P", "members": [{"login": "nobody"}]}]}]})",
       R"(/servers/0/projects/0/members/0/login: expected the login of a user of the server, found "nobody")"},
      {R"({"servers": [{"host": "s", "port": 1, "users": [{"login": "a"}],
           "projects": [{"name": "P", "members": [{"login": "a", "role": "Chief"}]}]}]})",
       R"(/servers/0/projects/0/members/0/role: expected the name of a role the server declares, found "Chief")"},
      {R"({"servers": [{"host": "s", "port": 1, "projects": [{"name": "P", "sessions": [{"login": "x"}]}]}]})",
       R"(/servers/0/projects/0/sessions/0/login: expected the login of a user of the server, found "x")"},
      {R"({"servers": [{"host": "s", "port": 1, "projects": [{"name": "P", "module": 99}]}]})",
       "/servers/0/projects/0/module: expected the version of a module the server declares, found 99"},
      {R"({"servers": [{"host": "s", "port": 1, "projects": [{"name": "P", "modified": "yesterday"}]}]})",
       R"(/servers/0/projects/0/modified: expected a date and time "YYYY-MM-DD HH:MM" (UTC) from 1970 on)"},
      {R"({"servers": [{"host": "s", "port": 1, "kind": 3}]})",
       R"(/servers/0/kind: expected a kind other than 3 when no "redirectPort" is given, found 3)"},
      {R"({"servers": [{"host": "s", "port": 1, "known": 5}]})",
       "/servers/0/known: expected a whole number from 1 to 2, found 5"},
      {R"({"servers": [{"host": "s", "port": 1}], "faults": [{"server": "elsewhere"}]})",
       R"(/faults/0/server: expected "*" or the host of a server the scenario declares, found "elsewhere")"},
      {R"({"faults": [{"operation": "ProjectRepository.GetProject5"}]})",
       R"(/faults/0/operation: expected an operation name the simulated server knows)"},
      {R"({"faults": [{"operation": "Nothing.*"}]})", R"(/faults/0/operation: expected an operation name)"},
      {R"({"faults": [{"failure": "explode"}]})", R"(/faults/0/failure: expected a failure kind)"},
      {R"({"faults": [{"onCall": -1}]})", "/faults/0/onCall: expected a whole number from 1 to 4294967295, found -1"},
      {R"({"clientVersion": "14.0"})", R"(/clientVersion: expected an array of 2 items, found "14.0")"},
      {R"({"servers": [{"host": "s", "port": 1, "modules": [{"version": 0}]}]})",
       "/servers/0/modules/0/version: expected a whole number from 1 to 4294967295, found 0"},
      {R"({"servers": [{"host": "s", "port": 1, "modules": [{"version": 13}, {"version": 14, "modelPort": 1}]}]})",
       "/servers/0/modules/1/modelPort: expected ports no other module of the server has (modelPort 1 is taken)"},
      {R"({"servers": [{"host": "s", "port": 1, "modules": [{"version": 13, "modelPort": 11, "managementPort": 21}, {"version": 14}]}]})",
       R"(/servers/0/modules/1: expected ports no other module of the server has (modelPort 21 is taken), found {"version":14})"},
      {R"({"servers": [{"host": "s", "port": 1, "modules": [{"version": 13}, {"version": 14, "modelPort": 2}]}]})",
       "/servers/0/modules/1/modelPort: expected ports no other module of the server has (modelPort 2 is taken)"},
      {R"({"servers": [{"host": "s", "port": 1, "users": [{"login": "a", "color": 1e400}]}]})",
       "the document is not JSON: line 1, column 77: expected a number a double can hold, found 1e400"},
  };
  ExpectRefused(cases);
  // A missing file is an I/O failure and not a data integrity failure: there was no document to
  // find a mistake in.
  EXPECT_THROW(Scenario::Load("/nonexistent/scenario.json"), QN::IOException);
}

TEST(Scenario, AFolderIsNoScenarioFile) {
  // The temporary folder is taken because it exists on the machine running the test, so the
  // refusal comes from its being a folder and not from a missing path.
  const std::string folder = std::filesystem::temp_directory_path().string();
  try {
    Scenario::Load(folder);
    ADD_FAILURE() << "loaded";
  } catch (const QN::IOException& e) {
    // The whole message is compared, and it begins with the path just as it was given to the
    // loader.
    EXPECT_EQ(e.GetMessage().ToUtf8(), folder + " is a folder, not a file");
  }
}

// A misspelled member would otherwise leave its setting out without a word ("failur": the fault fails nothing).
TEST(Scenario, MembersItDoesNotKnowAreRefusedAtTheirPlace) {
  // The first row spells out the full list of members a fault may have, in the order the message
  // gives them; the two raw strings join into one. The others stop after the place or the first
  // names. In a JSON pointer "/" inside a name is written "~1" and "~" is written "~0", so "a/b"
  // appears as "/a~1b" and "x~y" as "x~0y".
  const Refusal cases[] = {
      {R"({"servers": [{"host": "s", "port": 1}], "faults": [{"server": "s", "failur": "unreachable"}]})",
       R"(/faults/0/failur: expected one of the members "server", "operation", "failure", "code", "onCall", "times", )"
       R"("always", "hold", found a member "failur")"},
      {R"({"a/b": 1})", R"(/a~1b: expected one of the members "computerName", "clientVersion", )"},
      {R"({"servers": [{"host": "s", "port": 1, "x~y": []}]})", "/servers/0/x~0y: expected one of the members"},
      {R"({"servers": [{"host": "s", "port": 1, "modules": [{"version": 14, "modelport": 5}]}]})",
       "/servers/0/modules/0/modelport: expected one of the members"},
      {R"({"servers": [{"host": "s", "port": 1, "users": [{"login": "a", "colour": 5}]}]})",
       "/servers/0/users/0/colour: expected one of the members"},
      {R"({"servers": [{"host": "s", "port": 1, "projects": [{"name": "P", "members": [{"login": "a", "rol": "R"}]}]}]})",
       "/servers/0/projects/0/members/0/rol: expected one of the members"},
      {R"({"servers": [{"host": "s", "port": 1, "libraries": [{"name": "L", "items": [{"id": "i", "text": ""}]}]}]})",
       "/servers/0/libraries/0/items/0/text: expected one of the members"},
  };
  ExpectRefused(cases);
}

TEST(Scenario, AProgramKeepsItsOwnMembersInTheDocument) {
  // An empty server list is enough here, which leaves the extra member as the one thing that can
  // decide between acceptance and refusal.
  const nlohmann::json json = ServerSim::ScenarioValue::ParseDocument(R"({"servers": [], "sampleHost": {"x": 1}})");
  EXPECT_NO_THROW(Scenario::Build(ServerSim::ScenarioValue(json), {"sampleHost"}));
  // The same value without the list of extra names: the permission belongs to the one call and is
  // not remembered from the call before.
  EXPECT_THROW(Scenario::Build(ServerSim::ScenarioValue(json)), QN::DataIntegrityException);
}

// Values nested without end would run whatever walks them (the refusal that shows a value among them) out of
// stack; the document is refused where the nesting goes too deep.
TEST(Scenario, DeepNestingIsRefusedWhereItGoesTooDeep) {
  // The text before the brackets is 35 characters long and already opens three levels: the
  // document, the server array and the server. The brackets from column 36 to column 96 add 61
  // more and reach 64, so the one at column 97 is the first that is too deep.
  const std::string deep =
      R"({"servers": [{"host": "s", "port": )" + std::string(100000, '[') + std::string(100000, ']') + "}]}";
  try {
    Scenario::Parse(deep);
    ADD_FAILURE() << "accepted";
  } catch (const QN::DataIntegrityException& e) {
    EXPECT_EQ(e.GetMessage().ToUtf8(),
              "the document is not JSON: line 1, column 97: expected values nested at most 64 deep, found deeper ones");
  }
  // A thousand brackets are far over the limit of 64, so a check that counted brackets without
  // noticing the quotes around them would refuse this document.
  const std::string inText = R"({"computerName": ")" + std::string(1000, '[') + R"("})";
  EXPECT_NO_THROW(Scenario::Parse(inText)) << "brackets inside a text nest nothing";
}

// A refusal shows a long value cut, never inside a character.
TEST(Scenario, ARefusalShowsALongValueCutBetweenCharacters) {
  // Each of the 40 characters takes two bytes in UTF-8, 80 bytes in all. The shown value starts
  // with a one-byte quote, so its characters begin at odd offsets and a plain cut after an even
  // number of bytes would split one.
  std::string name;
  for (int i = 0; i < 40; ++i) name += "\u00e9";
  try {
    Scenario::Parse(R"({"servers": [{"host": "s", "port": ")" + name + R"("}]})");
    ADD_FAILURE() << "accepted";
  } catch (const QN::DataIntegrityException& e) {
    const std::string message = e.GetMessage().ToUtf8();
    EXPECT_NE(message.find(R"(found "éééé)"), std::string::npos) << message;
    // The last five bytes are one whole two-byte character and three dots. The value's closing
    // quote is gone with the part that was cut.
    EXPECT_EQ(message.substr(message.size() - 5), "é...") << message;
  }
}

TEST(Scenario, NamesAreCheckedWithoutRegardToCaseWhereTheWorldFindsThemSo) {
  // The host is spelled three ways: "Office" where it is declared, "office" in the fault and
  // "OFFICE" in the call. Both the check of the document and the matching of the fault have to
  // treat them as one.
  auto world = Scenario::Parse(R"({"servers": [{"host": "Office", "port": 1}],
      "faults": [{"server": "office", "operation": "UserRepository.*", "failure": "unreachable"},
                 {"server": "*", "operation": "*", "times": 0}]})");
  EXPECT_EQ(world->Admit("OFFICE", "UserRepository.GetUsers").Proceed().kind, ServerSim::FailureKind::Unreachable);
}

TEST(Scenario, AProjectKeepsItsModificationTime) {
  auto world = Scenario::Parse(R"({"servers": [{"host": "s", "port": 1,
      "projects": [{"name": "P", "modified": "2026-11-30 14:20"}]}]})");
  // The server declares no module, so the project lands in the implicit one at index 0. The number
  // is seconds since 1970 in UTC: 20787 days of 86400 seconds make 1795996800, and 14:20 adds
  // 51600.
  EXPECT_EQ(world->GetServer("s")->modules[0].projects[0].modificationTime, 1796048400);
}

// A day past the end of its month would otherwise be taken as a day of the next month ("2026-02-31": 3 March).
TEST(Scenario, DatesAreDaysTheirMonthHas) {
  struct Row {
    const char* time;
    bool taken;
  };
  // The February rows cover the whole leap year rule: 2024 is divisible by four, 2100 by 100 but
  // not by 400, 2000 by 400. The others try the last day of a month and the day after it.
  const Row rows[] = {{"2026-02-31 14:20", false}, {"2026-02-29 00:00", false}, {"2024-02-29 00:00", true},
                      {"2100-02-29 00:00", false}, {"2000-02-29 23:59", true},  {"2026-04-31 08:00", false},
                      {"2026-04-30 08:00", true},  {"2026-12-31 23:59", true},  {"2026-01-32 00:00", false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.time);
    // The same time stands in the project and in its backup. For a taken row both members have to
    // accept it; for a refused one the message names the project's "modified".
    const std::string document = R"({"servers": [{"host": "s", "port": 1, "projects": [{"name": "P", "modified": ")" +
                                 std::string(row.time) + R"(", "backups": [{"name": "B", "time": ")" + row.time +
                                 R"("}]}]}]})";
    if (row.taken) {
      EXPECT_NO_THROW(Scenario::Parse(document));
      continue;
    }
    // Here the whole message has to match, not just a part. An accepted date gives no message at
    // all, which also differs from the expected text.
    EXPECT_EQ(RefusalOf(document), std::string("/servers/0/projects/0/modified: expected a date and time "
                                               "\"YYYY-MM-DD HH:MM\" (UTC) from 1970 on, of a day its month has, "
                                               "found \"") +
                                       row.time + "\"");
  }
}

// The JSON library keeps the last of two members of one name, and the world finds logins and project names without
// regard to case: a second one would leave the first out without a word.
TEST(Scenario, WhatIsNamedTwiceIsRefusedAtTheSecond) {
  // A repeated name is reported before the members are checked for meaning: "a/b" is no member of
  // a fault and "x" no part of a category, yet the repetition is what the message names. Project
  // names only have to differ within one module. A project without "module" goes to module 14
  // here, so "p" collides with the second "P" and not with the one in module 13.
  const Refusal cases[] = {
      {R"({"servers": [], "servers": []})",
       R"(/servers: expected a member named once in its object, found a second member "servers")"},
      {R"({"servers": [{"host": "s", "port": 1, "users": [{"login": "a"}, {"login": "b", "password": "x", "login": "c"}]}]})",
       R"(/servers/0/users/1/login: expected a member named once in its object, found a second member "login")"},
      {R"({"faults": [{}, {"a/b": 1, "a/b": 2}]})",
       R"(/faults/1/a~1b: expected a member named once in its object, found a second member "a/b")"},
      {R"({"servers": [{"host": "s", "port": 1, "modules": [{"version": 13}, {"version": 14, "categories": [[], {"x": {"y": 1, "y": 2}}]}]}]})",
       R"(/servers/0/modules/1/categories/1/x/y: expected a member named once in its object, found a second member "y")"},
      {R"({"servers": [{"host": "s", "port": 1, "users": [{"login": "anna"}, {"login": "ben"}, {"login": "ANNA"}]}]})",
       R"(/servers/0/users/2/login: expected a login no other user of the server has, found "ANNA")"},
      {R"({"servers": [{"host": "s", "port": 1, "modules": [{"version": 13}, {"version": 14}],
           "projects": [{"name": "P", "module": 13}, {"name": "P", "module": 14}, {"name": "Q"}, {"name": "p"}]}]})",
       R"(/servers/0/projects/3/name: expected a name no other project of module 14 has, found "p")"},
      {R"({"servers": [{"host": "s", "port": 1, "modules": [{"version": 13}, {"version": 14}],
           "projects": [{"name": "P"}, {"name": "P", "module": 13}, {"name": "P", "module": 14}]}]})",
       R"(/servers/0/projects/2/name: expected a name no other project of module 14 has, found "P")"},
  };
  ExpectRefused(cases);
  // Alike names in different places are no repetition.
  EXPECT_NO_THROW(Scenario::Parse(R"({"servers": [{"host": "s", "port": 1, "users": [{"login": "a"}],
      "projects": [{"name": "P", "members": [{"login": "a"}]}]},
      {"host": "t", "port": 2, "users": [{"login": "a"}], "projects": [{"name": "P"}]}]})"));
}

// A document of many megabytes (a project description) would hold up every request that carries it.
TEST(Scenario, ADocumentLongerThanTheLimitIsRefusedWithItsLength) {
  // The empty description is the part to be filled. The last six characters of the wrapper are the
  // description's closing quote and five closing brackets, so an insertion at size - 6 lands
  // between the two quotes.
  const std::string wrapper =
      R"({"servers": [{"host": "s", "port": 1, "projects": [{"name": "P", "description": ""}]}]})";
  const size_t longest = ServerSim::ScenarioValue::kLargestDocument;
  std::string document = wrapper;
  // Adds just the bytes still lacking, so the document is exactly as long as the limit and has to
  // pass.
  document.insert(wrapper.size() - 6, longest - wrapper.size(), 'x');
  EXPECT_NO_THROW(Scenario::Parse(document));
  // One more byte, still inside the description, so the JSON stays valid and length is the only
  // reason left to refuse it.
  document.insert(wrapper.size() - 6, "y");
  EXPECT_EQ(RefusalOf(document), "the document: expected at most " + std::to_string(longest) + " bytes, found " +
                                     std::to_string(longest + 1) + " bytes");
}

TEST(Scenario, AProjectKeepsItsBackups) {
  auto world = Scenario::Parse(R"({"servers": [{"host": "s", "port": 1, "projects": [{"name": "P", "id": "P-1",
      "backups": [{"name": "Before review", "time": "2026-11-28 18:05"}, {"name": "Nightly", "type": 1,
                   "time": "2026-11-29 02:00"}]}]}]})");
  // Kept in a variable because `backups` refers into it; a reference into the temporary result
  // would dangle after the statement.
  const std::optional<ServerSim::Server> server = world->GetServer("s");
  const std::vector<ServerSim::Backup>& backups = server->modules[0].backups;
  ASSERT_EQ(backups.size(), 2u);
  // The document nests a backup in its project, but the world keeps it in the module's list, where
  // only the project id ties it to its owner.
  EXPECT_EQ(backups[0].projectId, QN::UniString("P-1"));
  EXPECT_EQ(backups[0].name, QN::UniString("Before review"));
  EXPECT_EQ(backups[0].type, 2) << "manual unless named automatic";
  // 2026-11-28 is day 20785 since 1970, which gives 1795824000 seconds; 18:05 adds 65100.
  EXPECT_EQ(backups[0].time, 1795889100);
  EXPECT_EQ(backups[1].type, 1);
}

TEST(Scenario, LibrariesCarryTheirItems) {
  auto world = Scenario::Parse(R"({"servers": [{"host": "s", "port": 1,
      "libraries": [{"name": "Objects", "id": "6b29fc40-ca47-1067-b31d-00dd010662da", "lockedBy": "anna",
                     "items": [{"id": "Doors/door.gsm", "content": "door", "properties": {"mime-type": "x/y"},
                                "lockedBy": "bob"}]}]}]})");
  const ServerSim::Server server = *world->GetServer("s");
  ASSERT_EQ(server.libraries.libraries.size(), 1u);
  const ServerSim::Library& library = server.libraries.libraries[0];
  // The document writes the id in small letters and the world holds it in capitals, so a later
  // comparison need not care how the document spelled it.
  EXPECT_EQ(library.id, QN::UniString("6B29FC40-CA47-1067-B31D-00DD010662DA")) << "one text form of the Guid";
  EXPECT_EQ(library.lockedBy, QN::UniString("anna"));
  ASSERT_EQ(library.items.size(), 1u);
  EXPECT_EQ(*library.items[0].bytes, "door");
  EXPECT_EQ(library.items[0].properties.at("mime-type"), QN::UniString("x/y"));
  EXPECT_EQ(library.items[0].lockedBy, QN::UniString("bob"));
  // A library id has to be a Guid, unlike a project id, for which a text such as "P-1" is taken.
  EXPECT_THROW(Scenario::Parse(R"({"servers": [{"host": "s", "port": 1, "libraries": [{"name": "L", "id": "x"}]}]})"),
               QN::DataIntegrityException);
}

TEST(Scenario, FaultsTakeTheirCountsFromTheDocument) {
  auto world = Scenario::Parse(R"({"servers": [{"host": "s", "port": 1}],
      "faults": [{"server": "s", "operation": "GetProjects", "failure": "refused", "code": 24, "onCall": 2}]})");
  // The first call passes, the second is refused with code 24 and the third passes again: a fault
  // given only "onCall" strikes once.
  EXPECT_FALSE(world->Admit("s", "GetProjects").Proceed());
  EXPECT_EQ(world->Admit("s", "GetProjects").Proceed(), (ServerSim::Failure{ServerSim::FailureKind::Refused, 24}));
  EXPECT_FALSE(world->Admit("s", "GetProjects").Proceed());
}

TEST(Scenario, LogsKeepTheirRowsAndSeparators) {
  auto world = Scenario::Parse(R"({"servers": [{"host": "s", "port": 1,
      "projects": [{"name": "Tower", "id": "P-TOWER",
                    "eventLog": {"separator": ";", "rows": ["100;anna;Send;1", "200;ben;Lock;0"]}},
                   {"name": "Plain", "id": "P-PLAIN", "eventLog": {"rows": ["300#!anna#!Join#!0"]}}],
      "performanceLog": {"rows": ["100#!cpu#!12"]}}]})");
  auto server = world->GetServer("s");
  // Event logs are kept by the server under the project's id, not under its name. The performance
  // log belongs to the server as a whole and has no key.
  const ServerSim::EventLog& tower = server->eventLogs.at("P-TOWER");
  EXPECT_EQ(tower.separator, QN::UniString(";"));
  // Rows stay the undivided texts of the document; the separator is stored beside them and does
  // not split them here.
  EXPECT_EQ(tower.rows, (std::vector<QN::UniString>{"100;anna;Send;1", "200;ben;Lock;0"}));
  // This log names no separator, so it gets the default "#!".
  EXPECT_EQ(server->eventLogs.at("P-PLAIN").separator, QN::UniString("#!"));
  EXPECT_EQ(server->performanceLog.rows, (std::vector<QN::UniString>{"100#!cpu#!12"}));
}

}  // namespace
