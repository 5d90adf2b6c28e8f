#pragma once

#include "scenarios/ConversionRun.h"

class cItemsModel;

// The open list's rows as the items of a conversion run.
class ItemsRunSource : public RunItemSource
{
public:
    explicit ItemsRunSource(const cItemsModel &model) : m_model(model) {}
    int itemCount() const override;
    RunItem runItem(int row) const override;

private:
    const cItemsModel &m_model;
};
