/*
 * Turns the type number of a control record into a new control object, passing the other arguments
 * unchanged to the constructor of the chosen class. No state is kept between calls and the new
 * control is entered in no list here, so ownership goes to the caller; Form::CreateComponent
 * stores it under its id and deletes it with the form.
 */
#include "Form/Components/ControlFactory.h"

#include "Cell/UICheck.h"
#include "Form/Components/BmpImage.h"
#include "Form/Components/Button.h"
#include "Form/Components/EditBox.h"
#include "Form/Components/HandwritingPad.h"
#include "Form/Components/ImageBox.h"
#include "Form/Components/BirdViewPanel.h"
#include "Form/Components/Label.h"
#include "Form/Components/MultiTextButton.h"
#include "Form/Components/PicturePanel.h"
#include "Form/Components/Lane.h"
#include "Form/Components/PlainComponent.h"
#include "Form/Components/ScrollBar.h"
#include "Form/Components/SkyPlot.h"
#include "Form/Resources/SkinRecords.h"

// A new control class needs its own case here, or records of its type give null. The id is not
// compared with existing controls, so calling twice with one id makes two objects;
// Form::CreateComponent looks the id up first.
UIComponent* ControlFactory::Create(uint32_t type, uint32_t id, uint32_t order, UIComponent* parent,
                                    uint32_t state, uint32_t drawMode, uint8_t alpha) {
    switch (type) {
    case CONTROL_BUTTON: return new Button(id, order, parent, state, drawMode, alpha);
    case CONTROL_LABEL: return new Label(id, order, parent, state, drawMode, alpha);
    case CONTROL_IMAGE_BOX: return new ImageBox(id, order, parent, state, drawMode, alpha);
    case CONTROL_PLAIN: return new PlainComponent(id, order, parent, state, drawMode, alpha);
    case CONTROL_BMP_IMAGE: return new BmpImage(id, order, parent, state, drawMode, alpha);
    case CONTROL_SCROLL_BAR: return new ScrollBar(id, order, parent, state, drawMode, alpha);
    case CONTROL_HANDWRITING_PAD: return new HandwritingPad(id, order, parent, state, drawMode, alpha);
    case CONTROL_EDIT_BOX: return new EditBox(id, order, parent, state, drawMode, alpha);
    case CONTROL_LANE: return new Lane(id, order, parent, state, drawMode, alpha);
    case CONTROL_SKY_PLOT: return new SkyPlot(id, order, parent, state, drawMode, alpha);
    case CONTROL_MULTI_TEXT_BUTTON: return new MultiTextButton(id, order, parent, state, drawMode, alpha);
    case CONTROL_PICTURE_PANEL: return new PicturePanel(id, order, parent, state, drawMode, alpha);
    case CONTROL_BIRD_VIEW_PANEL: return new BirdViewPanel(id, order, parent, state, drawMode, alpha);
    // Reached by a number without a case, such as 13 or a form's own type 0x80000000. Callers must
    // cope with the null.
    default:
        VKL_Fenrik_DebugPrintf("Invalid component type!\n");
        VKL_Fenrik_AssertHook(0);
        return nullptr;
    }
}
