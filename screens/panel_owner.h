// What the in-activity panel asks of the activity that carries it. The panel knows no more of
// its activity than this (and the node it draws for a share), so the two stay apart.
#pragma once

class PanelOwner {
public:
    // The house button's navigation: leave the activity for the house hub.
    virtual void LeaveForHouse() = 0;

protected:
    ~PanelOwner() = default;
};
