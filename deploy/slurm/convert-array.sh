#!/bin/bash
# One list converted by an array of 4 tasks, each taking one shard of it.
# Submit from a folder on the shared file system:
#   sbatch deploy/slurm/convert-array.sh /shared/lists/library.flst /shared/out
# Re-run one failed task alone (same shard, same count):
#   sbatch --array=3 deploy/slurm/convert-array.sh /shared/lists/library.flst /shared/out
#SBATCH --job-name=quorvane-convert
#SBATCH --array=1-4
#SBATCH --cpus-per-task=1
#SBATCH --output=quorvane-convert-%A_%a.log
set -euo pipefail

list=${1:?give the list file}
dest=${2:?give the destination folder}
scenario=${3:-Video MP4 - Phones and Web (H.264, AAC)}
# The shard count N: the array's size, 4 above. It is written here and not
# read from SLURM_ARRAY_TASK_COUNT, which is 1 when a task is re-run alone.
shards=4

exec quorvane-convert --shard "${SLURM_ARRAY_TASK_ID:?submit with sbatch}/${shards}" \
  --list "$list" --scenario "$scenario" --dest "$dest" --skip-existing
