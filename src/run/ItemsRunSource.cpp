/*
 * Reads the open list's model to give a run its item count and each row's item.
 */
#include "run/ItemsRunSource.h"

#include "lists/ItemsModel.h"

int ItemsRunSource::itemCount() const
{
    return m_model.Rows();
}

RunItem ItemsRunSource::runItem(int row) const
{
    const ItemRow r = m_model.Row(row);
    // The columns fill RunItem's fields in declaration order, so this order must match RunItem's.
    return RunItem{r[ItemCol::File],           r[ItemCol::Source],          r[ItemCol::RangeAll],
                   r[ItemCol::RangeStartTime], r[ItemCol::RangeLengthTime], r[ItemCol::RangeMB],
                   r[ItemCol::TagTitle],       r[ItemCol::TagAuth],         r[ItemCol::TagComment]};
}
