// Screens on the whole system under test: the journey session (tests/support/JourneySession.h)
// as a test fixture, the service booted before each test unless bootOnSetUp_ was cleared.
//
//   class MainMapJourney : public JourneyHarness {};
//   TEST_F(MainMapJourney, FollowsTheVehicle) {
//       OpenCell(4);
//       FeedGps(e2e::kHome);
//       ASSERT_TRUE(PumpUntil([&] { return Visible(0x12000003); }));
//   }
#pragma once

#include "tests/screens/harness/ScreenHarness.h"
#include "tests/support/JourneySession.h"

class JourneyHarness : public SessionTest<JourneySession> {};
