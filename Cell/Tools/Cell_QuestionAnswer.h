// The traffic-regulation and question-answer pages: questions seven a page, and the
// answer of one in a pop-up that steps through its pages.
#pragma once

#include <cstdint>

#include "Cell/Base/Cell_List.h"
#include "Cell/Tools/XmlPages.h"
#include "Cell/UIString.h"

class TiXmlElement;

class Cell_QuestionAnswer : public Cell_List {
public:
    enum { FORM = 105, ANSWER_FORM = 106, ROWS = 7 };

    Cell_QuestionAnswer() {}
    ~Cell_QuestionAnswer() override {}

    int OnCreate(int32_t mode) override;
    int OnShow(int32_t mode) override;
    int OnHide(int32_t mode) override;
    int OnDestroy(int32_t mode) override;
    int OnEvent(uint32_t id, uint32_t param1, uint32_t param2) override;
    void SetTexts() override;
    void FillPage() override;

    int32_t GetListPage() const { return listPage; }
    int32_t GetPageCount() const { return pageCount; }
    int32_t GetQuestionCount() const { return questionCount; }

protected:
    int32_t listPage = 0;
    int32_t pageCount = 0;
    int32_t questionCount = 0;
    XmlPages document;
    const TiXmlElement* answerPage = nullptr;
    UIString question;

private:
    // The first element from the first "Title" on whose "id" is `id`, from `start` on.
    const TiXmlElement* FindQuestion(const TiXmlElement* start, int32_t id) const;
    int OpenRow(int32_t row);
    void FillAnswer();
    int StepAnswer(bool forward);
    int CloseAnswer(bool toMap);
    bool answerShown = false;
};
