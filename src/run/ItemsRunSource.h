#pragma once

#include "run/RunItem.h"

class ItemsModel;

// The open list's rows as the items of a run.
class ItemsRunSource : public RunItemSource
{
public:
    explicit ItemsRunSource(const ItemsModel &model)
        : m_model(model)
    {
    }
    int itemCount() const override;
    RunItem runItem(int row) const override;

private:
    const ItemsModel &m_model;
};
