// Diagnostic tools of the positioning: recording the positioning log, the device's text
// log, playback of the logs listed in "LogIndex.txt" of the log folder, the map-matching
// data log switch, screen capture, and the batch-export flag. UI thread only.
#pragma once

#include <cstdint>

#include "Cell/UIString.h"
#include "Lib/UILib_Singleton.h"

class GpsLog {
public:
    enum { MAX_LOGS = 4 };
    enum { PLAYING = 0, STOPPED = 1, PAUSED = 2 };

    static GpsLog& Instance();
    virtual ~GpsLog();

    int32_t StartRecord();
    int32_t StopRecord();
    uint8_t IsRecording() const { return Recording; }
    int32_t StartDeviceLog();
    int32_t StartEngineLog();
    int32_t EnableMatchLog();
    int32_t DisableMatchLog();

    void LoadLogIndex();
    int32_t SetLogName(const char* line, int32_t index);
    void SetCurrentLog(int32_t index) { CurrentLog = index; }
    int32_t GetCurrentLog() const { return CurrentLog; }
    UIString GetCurrentLogName() const;
    void NextLog();
    void PrevLog();

    int32_t StartPlaying();
    int32_t StopPlaying();
    int32_t PausePlaying();
    int32_t ContinuePlaying();
    int32_t IncreaseInterval();
    int32_t DecreaseInterval();

    int32_t CaptureScreen(unsigned char** data, uint32_t* size);
    int32_t FreeCapture(unsigned char* data);

    int32_t SetAuxFlag(uint8_t flag) {
        AuxFlag = flag;
        return 0;
    }
    uint8_t GetAuxFlag() const { return AuxFlag; }

    uint8_t ExportMode = 0;
    uint8_t Recording = 0;
    uint8_t AuxFlag = 0;
    int32_t PlayInterval = 100;
    int32_t CurrentLog = 0;
    int32_t LogCount = 0;
    UIString LogNames[MAX_LOGS];
    UIString LogFolder;
    int32_t PlayState = STOPPED;
    // The floating screenshot and every-scale export buttons over the navigation screens.
    uint8_t SnapShotButton = 0;
    uint8_t EveryScaleButton = 0;

private:
    template <class T>
    friend class UILib_Singleton;
    GpsLog() = default;
    GpsLog(const GpsLog&) = delete;
    GpsLog& operator=(const GpsLog&) = delete;
    void StepTo(int32_t index);

    bool deviceLogNamed_ = false;
    char deviceLogName_[320] = {};
    int32_t deviceLogCounter_ = 0;
    int32_t engineLogCounter_ = 0;
};
