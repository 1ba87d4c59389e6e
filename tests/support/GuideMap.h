// A tiny map drawn as text with lanes, road signs and zones added, a course calculated on it
// by the route engine, and the guidance engine guiding it with the vehicle moved by the test.
#pragma once

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "platform/engines/UG.h"
#include "tests/platform/edbs/EdbsTestCard.h"
#include "tests/support/AsciiMap.h"

class GuideMap : public EdbsTestCard {
public:
    struct Seen {
        std::mutex m;
        std::vector<UG_LaneNotice> lanes;
        std::vector<UG_SignNotice> signs;
        std::vector<UG_ZoneNotice> zones;
        std::vector<UG_GuidePointNotice> guidePoints;
        std::vector<std::string> order;   // "lane 1", "sign 2", "zone 3": notice and state or kind
    };
    static Seen& Notices();

protected:
    void SetUp() override;
    void TearDown() override;

    // The roads; then the records below; then Start.
    void Draw(const std::vector<std::string>& art);
    // Lanes on which the road `link` ("AB") leads into node `node` ('B'), leftmost first.
    void AddLanes(char node, const std::string& link, std::vector<uint8_t> lanes);
    // A sign on `link` ("AB": for the traffic from A to B) `offset` metres from A.
    void AddSign(const std::string& link, uint32_t offset, uint32_t code);
    // A zone over the links.
    void AddZone(uint32_t kind, uint32_t picture, uint32_t speed, const std::vector<std::string>& links);
    // Writes the map with its records and starts the map data, route and guidance engines.
    void Start();
    // Calculates a course through the stops ("AE") and starts guiding it, as the simulator's
    // (the vehicle then leaves along the course) or as the vehicle's own drive.
    CourseID Guide(const std::string& stops, bool simulated = true);
    // Moves the vehicle to a route position of the guided course and waits for the fix.
    void DriveTo(double pos);
    void Drive(double from, double to, double step) {
        for (double pos = from; pos <= to + 1e-9; pos += step) DriveTo(pos);
    }
    // Metres along the nodes ("AFB").
    double Metres(const std::string& nodes) const;
    uint32_t LinkId(const std::string& link) const { return map_.links.at(link); }
    uint32_t NodeId(char node) const { return map_.nodeIds.at(node); }

    AsciiMap map_;
    CourseID course_ = -1;

private:
    std::vector<std::string> sql_;
    std::vector<std::pair<int32_t, int32_t>> line_;   // the course's shape
    std::vector<double> pos_;                          // route position of each shape point
    bool started_ = false;
};
