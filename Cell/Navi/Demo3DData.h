// The demonstration data of the 3D screens: six preset city routes and five cities of
// five landmark buildings each (positions in 1/2560 arc-second; names in GBK).
#pragma once

#include <cstdint>

// x is longitude and y latitude, at 2560 * 3600 = 9216000 units per degree. The first start point,
// 1072541385 and 367779521, is thus about 116.378 east and 39.907 north. Even 180 degrees,
// 1658880000, fits in int32_t.
struct Demo3DRoute {
    int32_t startX, startY, destX, destY;
    const char* city;
    const char* destination;
};

// Positions use the same units as the routes. The table below gives each building its own scale
// level, one of 2, 4, 6 or 8.
struct Demo3DLandmark {
    int32_t x, y;
    const char* name;
    int32_t scaleLevel;
};

// The landmarks lie inside the record. A city listed with fewer than five would still compile,
// leaving null names and zero positions at the end, so each city needs all five.
struct Demo3DCity {
    const char* name;
    Demo3DLandmark landmarks[5];
};

// The tables are handed out as bare pointers without a length, so callers must bound their loops
// with these counts. Raising a count without adding a row leaves a zeroed row with null names;
// DEMO3D_LANDMARKS must also match the array size in Demo3DCity.
enum { DEMO3D_ROUTES = 6, DEMO3D_CITIES = 5, DEMO3D_LANDMARKS = 5 };

// "出发地": the start point's name.
constexpr const char* kDemo3DStartName = "\xB3\xF6\xB7\xA2\xB5\xD8";

// Returns the first of DEMO3D_ROUTES rows. The table is static, so the pointer stays valid for the
// whole run and must not be freed. Names take two bytes per character: strlen of the first city
// gives 4 for two characters.
inline const Demo3DRoute* Demo3DRoutes() {
    static const Demo3DRoute routes[DEMO3D_ROUTES] = {
        {1072541385, 367779521, 1072398955, 367847260, "\xB1\xB1\xBE\xA9", "\xB9\xE3\xC4\xFE\xB2\xAE\xBD\xD6"},   // 北京, 广宁伯街
        {1119440520, 287819769, 1119498786, 287749398, "\xC9\xCF\xBA\xA3", "\xBB\xB4\xBA\xA3\xD6\xD0\xC2\xB7"},   // 上海, 淮海中路
        {1044031205, 213232786, 1043740062, 213403596, "\xB9\xE3\xD6\xDD", "\xB9\xE3\xD4\xB0\xCE\xF7\xC2\xB7"},   // 广州, 广园西路
        {1051444080, 207831285, 1051407120, 207733716, "\xC9\xEE\xDB\xDA", "\xC9\xEE\xC4\xCF\xD6\xD0\xC2\xB7"},   // 深圳, 深南中路
        {982244204, 272413046, 982152904, 272349258, "\xD6\xD8\xC7\xEC", "\xD6\xD0\xD0\xCB\xC2\xB7"},   // 重庆, 中兴路
        {1042510200, 212066490, 1042572115, 212259793, "\xB7\xF0\xC9\xBD", "\xC4\xCF\xB9\xF0\xCE\xF7\xC2\xB7"},   // 佛山, 南桂西路
    };
    return routes;
}

// An index is not interchangeable with one into the routes: the first four cities agree, but index
// 4 is 重庆 there and 杭州市 here, and index 5 exists only there. City names here also carry a final 市
// that the route names lack, so comparing the strings of the two tables finds no match.
inline const Demo3DCity* Demo3DCities() {
    static const Demo3DCity cities[DEMO3D_CITIES] = {
        {"\xB1\xB1\xBE\xA9\xCA\xD0",   // 北京市
         {
             {1072876416, 367804032, "\xB6\xAB\xB7\xBD\xBE\xFD\xD4\xC3\xB4\xF3\xBE\xC6\xB5\xEA", 4},   // 东方君悦大酒店
             {1072839936, 367800320, "\xB1\xB1\xBE\xA9\xB7\xB9\xB5\xEA", 4},   // 北京饭店
             {1072701568, 368574592, "\xB9\xFA\xBC\xD2\xCC\xE5\xD3\xFD\xB3\xA1", 8},   // 国家体育场
             {1072649280, 368572480, "\xB9\xFA\xBC\xD2\xD3\xCE\xD3\xBE\xD6\xD0\xD0\xC4", 6},   // 国家游泳中心
             {1073336130, 367857823, "\xD6\xD0\xD1\xEB\xB5\xE7\xCA\xD3\xCC\xA8", 8},   // 中央电视台
         }},
        {"\xC9\xCF\xBA\xA3\xCA\xD0",   // 上海市
         {
             {1119742144, 287905600, "\xB6\xAB\xB7\xBD\xC3\xF7\xD6\xE9\xB9\xE3\xB2\xA5\xB5\xE7\xCA\xD3\xCB\xFE", 8},   // 东方明珠广播电视塔
             {1119547072, 287765440, "\xB4\xF3\xC9\xCF\xBA\xA3\xCA\xB1\xB4\xFA\xB9\xE3\xB3\xA1", 6},   // 大上海时代广场
             {1119715840, 287901824, "\xC9\xCF\xBA\xA3\xB9\xFA\xBC\xCA\xBB\xE1\xD2\xE9\xD6\xD0\xD0\xC4", 4},   // 上海国际会议中心
             {1119520512, 287798208, "\xC9\xCF\xBA\xA3\xB2\xA9\xCE\xEF\xB9\xDD", 4},   // 上海博物馆
             {1119486208, 287811328, "\xC9\xCF\xBA\xA3\xB4\xF3\xBE\xE7\xD4\xBA", 2},   // 上海大剧院
         }},
        {"\xB9\xE3\xD6\xDD\xCA\xD0",   // 广州市
         {
             {1043808256, 213258240, "\xD6\xD0\xB9\xFA\xB4\xF3\xBE\xC6\xB5\xEA", 6},   // 中国大酒店
             {1044292736, 213075136, "\xCE\xE5\xD1\xF2\xD0\xC2\xB3\xC7\xB9\xE3\xB3\xA1", 6},   // 五羊新城广场
             {1043914944, 213171520, "\xBD\xA1\xC1\xA6\xB1\xA6\xB4\xF3\xCF\xC3", 8},   // 健力宝大厦
             {1044381056, 213188800, "\xCC\xEC\xBA\xD3\xB3\xC7", 6},   // 天河城
             {1044389504, 213056256, "\xB9\xE3\xD6\xDD\xB9\xFA\xBC\xCA\xBD\xF0\xC8\xDA\xD6\xD0\xD0\xC4", 8},   // 广州国际金融中心
         }},
        {"\xC9\xEE\xDB\xDA\xCA\xD0",   // 深圳市
         {
             {1051642432, 207751360, "\xB5\xD8\xCD\xF5\xB4\xF3\xCF\xC3", 8},   // 地王大厦
             {1051472512, 207904256, "\xC9\xEE\xDB\xDA\xCC\xE5\xD3\xFD\xB3\xA1", 6},   // 深圳体育场
             {1051428736, 207742272, "\xC8\xFC\xB8\xF1\xB9\xE3\xB3\xA1", 8},   // 赛格广场
             {1051175040, 207647552, "\xC9\xEE\xDB\xDA\xBB\xE1\xD5\xB9\xD6\xD0\xD0\xC4", 8},   // 深圳会展中心
             {1051728960, 207699968, "\xBC\xD1\xC4\xFE\xC4\xC8\xD3\xD1\xD2\xEA\xB9\xE3\xB3\xA1", 6},   // 佳宁娜友谊广场
         }},
        {"\xBA\xBC\xD6\xDD\xCA\xD0",   // 杭州市
         {
             {1107498944, 278861824, "\xB9\xE3\xC0\xFB\xB4\xF3\xCF\xC3", 6},   // 广利大厦
             {1107577216, 279006144, "\xBA\xA3\xBB\xAA\xB9\xE3\xB3\xA1", 6},   // 海华广场
             {1107385344, 279022208, "\xB0\xD7\xC2\xED\xB4\xF3\xCF\xC3", 4},   // 白马大厦
             {1107599936, 279010624, "\xB2\xC6\xB8\xBB\xD6\xD0\xD0\xC4", 6},   // 财富中心
             {1107824512, 278403584, "\xCF\xF4\xBA\xEA\xB4\xF3\xCF\xC3", 6},   // 萧宏大厦
         }},
    };
    return cities;
}
