// The reading pages under test: page files of the test's own in the test's program
// folder, texts compared in the interface's encoding.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "Form/Components/MultiTextButton.h"
#include "Lib/UILib_Common.h"
#include "platform/wince/wince.h"
#include "tests/screens/navi/NaviScreens.h"

class PageScreens : public NaviScreens {
protected:
    void SetUp() override {
        NaviScreens::SetUp();
        StandIns({2});
    }
    void TearDown() override {
        UILib_Common& common = UILib_Common::Instance();
        common.HelpPage = 0;
        common.AnswerPage = 0;
        common.RescuePage = 0;
        NaviScreens::TearDown();
    }
    std::string Res() const { return Home() + "/Res800x480/"; }
    std::string RescueFolder() const { return Res() + "EmergencyRescue/"; }
    static void Write(const std::string& path, const std::string& bytes) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }
    // A UTF-8 text of the test in the interface's encoding.
    static std::string Gbk(const std::string& utf8) {
        std::u16string wide(utf8.size() + 1, u'\0');
        const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), &wide[0],
                                          static_cast<int>(wide.size()));
        std::string out(static_cast<size_t>(n > 0 ? n : 0) * 2 + 1, '\0');
        const int m = WideCharToMultiByte(CP_GBK, 0, wide.data(), n, &out[0], static_cast<int>(out.size()), nullptr,
                                          nullptr);
        out.resize(m > 0 ? static_cast<size_t>(m) : 0);
        return out;
    }
    static std::string Gbk(int32_t textId) { return ::Gbk(textId); }
    MultiTextButton* Row(uint32_t id) {
        UIComponent* c = Control(id);
        return c ? c->AsMultiTextButton() : nullptr;
    }
    std::string Text2(uint32_t id) {
        MultiTextButton* row = Row(id);
        return row ? std::string(row->GetText2().c_str()) : std::string("<no row>");
    }
    int32_t RowPicture(uint32_t id) {
        MultiTextButton* row = Row(id);
        return row ? row->GetPicture() : -2;
    }
    // Debug lines since the test began that report a page file.
    size_t Reports() const {
        size_t n = 0;
        for (const std::string& line : Lines())
            if (line.find("page file") != std::string::npos) ++n;
        return n;
    }
};

// Damaged and hostile page files that every page must refuse without a crash. Each
// holds the element names of a good file so that only its fault shows.
struct BrokenFile {
    const char* what;
    std::string bytes;
};
