#pragma once

// Decoders report how far they are through a picture, as a part from 0 to 1.
class IProgressNotification {
public:
    virtual ~IProgressNotification() = default;
    virtual void OnProgress(double part) = 0;
};
